#include "platform/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/farm_sounds.hpp"

namespace tillmark::Synth {

namespace {

constexpr double kTau = 6.283185307179586;

struct Buffer {
    int rate;
    std::vector<float> s;
    Buffer(int r, double seconds) : rate(r), s(static_cast<std::size_t>(seconds * r), 0.0f) {}
    // A tone with a short attack and an exponential decay, added at `start`.
    void tone(double start, double length, double freq, double gain, double decay, double harmonics = 0) {
        std::size_t a = static_cast<std::size_t>(start * rate);
        std::size_t n = static_cast<std::size_t>(length * rate);
        for (std::size_t i = 0; i < n && a + i < s.size(); ++i) {
            double t = static_cast<double>(i) / rate;
            double env = std::min(1.0, t / 0.005) * std::exp(-t * decay);
            double release = std::min(1.0, (length - t) / 0.01);  // no click at the note's end
            double v = std::sin(kTau * freq * t) + harmonics * std::sin(kTau * 2 * freq * t) * 0.5 +
                       harmonics * std::sin(kTau * 3 * freq * t) * 0.25;
            s[a + i] += static_cast<float>(gain * env * std::max(0.0, release) * v);
        }
    }
    std::vector<float> done() {
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        if (peak > 0.95f)
            for (float& v : s) v *= 0.95f / peak;
        return std::move(s);
    }
};

float noise(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

std::vector<float> click(int rate) {
    Buffer b(rate, 0.04);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < b.s.size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double env = std::exp(-t * 180);
        b.s[i] = static_cast<float>(env * (0.6 * std::sin(kTau * 2200 * t) + 0.3 * noise(seed)));
    }
    return b.done();
}

std::vector<float> ring(int rate) {
    Buffer b(rate, 0.45);
    b.tone(0, 0.45, 1318.5, 0.5, 9, 0.3);
    b.tone(0.0, 0.45, 1975.5, 0.25, 12);
    return b.done();
}

std::vector<float> complete(int rate) {
    Buffer b(rate, 1.3);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i) b.tone(i * 0.14, i == 3 ? 0.85 : 0.3, notes[i], 0.45, i == 3 ? 3.5 : 7, 0.4);
    return b.done();
}

std::vector<float> failed(int rate) {
    Buffer b(rate, 1.2);
    const double notes[] = {392.0, 329.63, 261.63};
    for (int i = 0; i < 3; ++i) b.tone(i * 0.25, i == 2 ? 0.7 : 0.3, notes[i], 0.45, i == 2 ? 3 : 6, 0.8);
    return b.done();
}

// One second of a diesel idling: 55 firings over a low hum. Whole cycles of
// every part fit the loop, so it repeats seamlessly.
std::vector<float> engine(int rate) {
    Buffer b(rate, 1.0);
    std::size_t n = b.s.size();
    for (std::size_t i = 0; i < n; ++i) {
        double phase = static_cast<double>(i) / static_cast<double>(n);  // 0..1 over the loop
        double firing = std::fmod(phase * 55, 1.0);
        double pulse = std::exp(-firing * 9);
        double hum = std::sin(kTau * 55 * phase) + 0.5 * std::sin(kTau * 110 * phase) + 0.3 * std::sin(kTau * 165 * phase);
        double wobble = 1 + 0.1 * std::sin(kTau * 3 * phase);
        b.s[i] = static_cast<float>(0.35 * hum * wobble + 0.4 * pulse * std::sin(kTau * 440 * phase));
    }
    return b.done();
}

// Eight seconds at 120 beats a minute: a bass line and a pentatonic tune. Each
// note dies away inside its beat, so the end meets the start in silence.
std::vector<float> music(int rate) {
    Buffer b(rate, 8.0);
    const double tune[16] = {392, 440, 523.25, 440, 587.33, 523.25, 440, 392,
                             329.63, 392, 440, 523.25, 440, 392, 329.63, 293.66};
    const double bass[4] = {98, 110, 87.31, 98};
    for (int beat = 0; beat < 16; ++beat) {
        b.tone(beat * 0.5, 0.45, tune[beat], 0.22, 5, 0.3);
        if (beat % 4 == 0) b.tone(beat * 0.5, 1.9, bass[beat / 4], 0.3, 1.2, 0.6);
    }
    return b.done();
}

}  // namespace

std::vector<float> clip(const std::string& name, int rate) {
    if (rate <= 0) return {};
    if (name == "click") return click(rate);
    if (name == "ring") return ring(rate);
    if (name == "complete") return complete(rate);
    if (name == "failed") return failed(rate);
    if (name == "engine") return engine(rate);
    if (name == "music") return music(rate);
    return FarmSounds::clip(name, rate);
}

bool loops(const std::string& name) {
    const auto& farm = FarmSounds::names();
    return name == "engine" || name == "music" || std::find(farm.begin(), farm.end(), name) != farm.end();
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v = {"click", "ring", "complete", "failed", "engine", "music"};
        for (const std::string& n : FarmSounds::names()) v.push_back(n);
        return v;
    }();
    return all;
}

}  // namespace tillmark::Synth
