#pragma once
// What a stretch of sound holds: its strongest tone in a band (a Goertzel
// sweep in 1 Hz steps) and its loudness. Tests of the engine's voice, in the
// mixer and through the sound device, listen with this.
#include <cmath>
#include <vector>

namespace tillmark {

struct Heard {
    int frequency = 0;  // Hz, the strongest tone from `lowHz` to `highHz`
    double rms = 0;
};

template <class Sample>
Heard listen(const std::vector<Sample>& s, int rate, int lowHz, int highHz) {
    Heard h;
    double best = 0;
    for (int f = lowHz; f <= highHz; ++f) {
        double w = 2 * 3.141592653589793 * f / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
        for (Sample x : s) {
            double s0 = static_cast<double>(x) + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (power > best) best = power, h.frequency = f;
    }
    for (Sample x : s) h.rms += static_cast<double>(x) * static_cast<double>(x);
    h.rms = s.empty() ? 0 : std::sqrt(h.rms / static_cast<double>(s.size()));
    return h;
}

}  // namespace tillmark
