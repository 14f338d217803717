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

// Sixteen seconds at 120 beats a minute, a country tune in G: eight bars of
// G, Em, C and D, a walking bass, soft chords, a melody of two phrases and
// a light tick on the off-beats. Every note dies away inside its length, so
// the end meets the start in silence.
std::vector<float> music(int rate) {
    constexpr double kBeat = 0.5;
    Buffer b(rate, 32 * kBeat);
    // Root, third and fifth of each bar's chord.
    const double chords[8][3] = {{196.0, 246.94, 293.66}, {164.81, 196.0, 246.94}, {130.81, 164.81, 196.0},
                                 {146.83, 185.0, 220.0},  {196.0, 246.94, 293.66}, {164.81, 196.0, 246.94},
                                 {130.81, 164.81, 196.0}, {146.83, 185.0, 220.0}};
    // The tune, a note a beat (0 = a rest); the second phrase answers the first.
    const double tune[32] = {392, 440, 493.88, 587.33, 493.88, 440, 392, 0,
                             329.63, 392, 440, 493.88, 440, 392, 369.99, 0,
                             392, 440, 493.88, 587.33, 659.25, 587.33, 493.88, 440,
                             523.25, 493.88, 440, 369.99, 392, 0, 0, 0};
    std::uint32_t seed = 11;
    for (int bar = 0; bar < 8; ++bar) {
        const double* c = chords[bar];
        double t0 = bar * 4 * kBeat;
        for (int k = 0; k < 3; ++k) b.tone(t0, 4 * kBeat - 0.05, c[k] * 2, 0.05, 0.8);  // the chord, held softly
        // Bass: root, fifth, root an octave up, fifth.
        const double walk[4] = {c[0] / 2, c[2] / 2, c[0], c[2] / 2};
        for (int q = 0; q < 4; ++q) b.tone(t0 + q * kBeat, kBeat * 0.9, walk[q], 0.28, 3, 0.5);
        for (int q = 0; q < 4; ++q) {
            // The tick: a short burst of noise on each off-beat.
            std::size_t at = static_cast<std::size_t>((t0 + (q + 0.5) * kBeat) * rate);
            for (std::size_t i = 0; i < static_cast<std::size_t>(0.03 * rate) && at + i < b.s.size(); ++i)
                b.s[at + i] += 0.06f * static_cast<float>(std::exp(-static_cast<double>(i) / (0.006 * rate))) * noise(seed);
        }
    }
    for (int beat = 0; beat < 32; ++beat)
        if (tune[beat] > 0) b.tone(beat * kBeat, kBeat * 0.95, tune[beat], 0.2, 4, 0.35);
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
