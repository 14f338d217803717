#include "platform/audio/farm_sounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tillmark::FarmSounds {

namespace {

constexpr double kTau = 6.283185307179586;

class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    float white() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t state_;
};

// One-pole filters for shaping noise.
struct LowPass {
    float k, y = 0;
    float operator()(float x) { return y += (x - y) * k; }
};
float coefficient(double hz, int rate) { return static_cast<float>(1.0 - std::exp(-kTau * hz / rate)); }

// Makes `seconds` of sound with `sample(t, noise)`, then folds a short tail
// back over the start, so the loop meets itself without a click; finally
// scales it to `level` at its peak.
template <class F>
std::vector<float> loop(int rate, double seconds, float level, std::uint32_t seed, F&& sample) {
    std::size_t n = static_cast<std::size_t>(seconds * rate), fade = static_cast<std::size_t>(0.05 * rate);
    std::vector<float> s(n + fade);
    Noise noise(seed);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = sample(static_cast<double>(i) / rate, noise);
    for (std::size_t i = 0; i < fade; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(fade);
        s[i] = s[i] * w + s[n + i] * (1 - w);
    }
    s.resize(n);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    if (peak > 0)
        for (float& v : s) v *= level / peak;
    return s;
}

std::vector<float> blade(int rate) {
    // Steel scraping through soil and stones: gritty noise with scrapes that swell.
    LowPass body{coefficient(900, rate)}, low{coefficient(120, rate)};
    return loop(rate, 2.0, 0.6f, 31, [&](double t, Noise& n) {
        float grit = body(n.white()) - low(body.y);
        float swell = 0.6f + 0.4f * static_cast<float>(std::sin(kTau * 1.5 * t));
        float stone = n.white() > 0.998f ? 1.0f : 0.0f;
        return grit * swell + stone * 0.8f;
    });
}

std::vector<float> plough(int rate) {
    // Soil turning over: a low rumble with a hiss of crumbling earth.
    LowPass rumble{coefficient(90, rate)}, hiss{coefficient(2500, rate)};
    return loop(rate, 2.0, 0.6f, 37, [&](double t, Noise& n) {
        float r = rumble(n.white()) * 4.0f;
        float h = hiss(n.white()) * 0.35f * (0.7f + 0.3f * static_cast<float>(std::sin(kTau * 2.0 * t)));
        return r + h;
    });
}

std::vector<float> seeder(int rate) {
    // The metering rollers ticking, seed rattling down the tubes.
    LowPass rattle{coefficient(3000, rate)};
    return loop(rate, 1.0, 0.55f, 41, [&](double t, Noise& n) {
        double tick = std::fmod(t * 12, 1.0);
        float knock = static_cast<float>(std::exp(-tick * 60) * std::sin(kTau * 1400 * t));
        return knock * 0.7f + rattle(n.white()) * 0.25f;
    });
}

std::vector<float> water(int rate) {
    // Water falling from the sprinkler bar onto the ground: broad, soft splashing.
    LowPass splash{coefficient(1800, rate)}, slow{coefficient(4, rate)};
    return loop(rate, 2.0, 0.5f, 43, [&](double, Noise& n) {
        float wobble = 0.6f + 3.0f * std::fabs(slow(n.white()));
        return splash(n.white()) * wobble;
    });
}

std::vector<float> sprayer(int rate) {
    // The pump's hum under the fine hiss of the nozzles.
    LowPass hiss{coefficient(6000, rate)}, low{coefficient(1500, rate)};
    return loop(rate, 1.0, 0.5f, 47, [&](double t, Noise& n) {
        float h = hiss(n.white()) - low(hiss.y);
        float pump = 0.3f * static_cast<float>(std::sin(kTau * 100 * t) + 0.4 * std::sin(kTau * 200 * t));
        return h * 1.5f + pump;
    });
}

std::vector<float> drum(int rate) {
    // The threshing drum and the straw walkers: a whirring hum, a beat, chaff noise.
    LowPass chaff{coefficient(1200, rate)};
    return loop(rate, 1.0, 0.6f, 53, [&](double t, Noise& n) {
        float whirr = static_cast<float>(std::sin(kTau * 180 * t) * 0.4 + std::sin(kTau * 360 * t) * 0.2);
        float beat = static_cast<float>(0.6 + 0.4 * std::sin(kTau * 4 * t));
        return whirr * beat + chaff(n.white()) * 0.5f;
    });
}

std::vector<float> ambient(int rate) {
    // Wind rising and falling in the grass, and now and then a bird: a few
    // quick falling chirps.
    LowPass wind{coefficient(400, rate)}, gust{coefficient(0.3, rate)};
    const double chirps[] = {1.3, 1.45, 1.6, 5.2, 5.3, 8.7, 8.82, 8.94, 9.06};
    return loop(rate, 12.0, 0.35f, 59, [&](double t, Noise& n) {
        float g = 0.4f + 6.0f * std::fabs(gust(n.white()));
        float air = wind(n.white()) * g;
        float bird = 0;
        for (double c : chirps) {
            double d = t - c;
            if (d < 0 || d > 0.09) continue;
            double f = 4200 - 9000 * d;
            bird += static_cast<float>(std::sin(kTau * f * d) * std::sin(kTau * 0.5 * d / 0.09) * 0.5);
        }
        return air + bird;
    });
}

}  // namespace

std::vector<float> clip(const std::string& name, int rate) {
    if (rate <= 0) return {};
    if (name == "tool_blade") return blade(rate);
    if (name == "tool_plough") return plough(rate);
    if (name == "tool_seeder") return seeder(rate);
    if (name == "tool_water") return water(rate);
    if (name == "tool_sprayer") return sprayer(rate);
    if (name == "harvester_drum") return drum(rate);
    if (name == "ambient_farm") return ambient(rate);
    return {};
}

const std::vector<std::string>& names() {
    static const std::vector<std::string> all = {"tool_blade", "tool_plough", "tool_seeder", "tool_water",
                                                 "tool_sprayer", "harvester_drum", "ambient_farm"};
    return all;
}

}  // namespace tillmark::FarmSounds
