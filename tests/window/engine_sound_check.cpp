// Checks what the sound device played while a tractor idled and then drove
// off at full throttle (16-bit stereo at 44.1 kHz, as the game opens it): the
// strongest tone and the loudness are both higher at the end than at the
// start, and no sample reaches full scale.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/audio/tone.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: engine_sound_check SOUND.raw\n");
        return 2;
    }
    const int rate = 44100;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::int16_t> raw;
    std::int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) raw.push_back(v);
    std::vector<double> mono;
    int loudest = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        mono.push_back((raw[i] + raw[i + 1]) / 65536.0);
        loudest = std::max({loudest, std::abs(static_cast<int>(raw[i])), std::abs(static_cast<int>(raw[i + 1]))});
    }
    int failures = 0;
    auto check = [&](bool ok, const char* what, double value) {
        std::printf("%s %s (%.3f)\n", ok ? "ok  " : "FAIL", what, value);
        failures += ok ? 0 : 1;
    };
    double seconds = static_cast<double>(mono.size()) / rate;
    check(seconds > 2, "seconds of sound played", seconds);
    if (seconds <= 2) return 1;
    // A fifth of the capture from each end: idling after the engine settles, and flat out.
    std::size_t part = mono.size() / 5, skip = static_cast<std::size_t>(0.2 * rate);
    std::vector<double> idle(mono.begin() + static_cast<std::ptrdiff_t>(skip), mono.begin() + static_cast<std::ptrdiff_t>(skip + part));
    std::vector<double> full(mono.end() - static_cast<std::ptrdiff_t>(part), mono.end());
    tillmark::Heard a = tillmark::listen(idle, rate, 15, 300), b = tillmark::listen(full, rate, 15, 300);
    check(a.rms > 0.005, "the idling engine is heard", a.rms);
    check(b.frequency > a.frequency, "the engine's tone rises with the throttle (Hz at full throttle)", b.frequency);
    check(b.rms > a.rms * 1.3, "and it grows louder (loudness at full throttle)", b.rms);
    check(loudest < 32767, "no sample reaches full scale (the loudest)", loudest);
    std::printf("idling: %d Hz at %.3f; full throttle: %d Hz at %.3f\n", a.frequency, a.rms, b.frequency, b.rms);
    return failures ? 1 : 0;
}
