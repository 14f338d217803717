// Checks the pictures of the vehicles in the level: each beside its twin with
// the vehicle moved away, so the pixels that differ are the vehicle's (and its
// shadow's). The vehicle takes a fair share of the view, in its own colour
// (the free tractor's factory red, slot 2's camouflage, the harvester's
// green), and every tool's picture differs from the others'.
#define STB_IMAGE_IMPLEMENTATION
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "picture.hpp"

namespace {

// The view round the vehicle, clear of the HUD's corners; the speed read-out
// inside it is left out, since it may change between the twins.
constexpr int kX0 = 280, kY0 = 180, kX1 = 1000, kY1 = 700;
bool readout(int x, int y) { return x >= 800 && x < 1040 && y >= 410 && y < 470; }

bool red(int r, int g, int b) { return r > 80 && r > 2 * g && r > 2 * b; }
bool camouflage(int r, int g, int b) { return r < 150 && g < 150 && g > b + 8 && r > b && r + g + b > 60; }
bool green(int r, int g, int b) { return g > r + 30 && g > b + 30 && g < 170; }
bool blue(int r, int g, int b) { return b > r + 40 && b > g + 10; }
bool yellowPaint(int r, int g, int b) { return r > 120 && g > 90 && 2 * b < g && r > b + 80 && r + 40 > g; }
bool grain(int r, int g, int b) { return r > 140 && g > 100 && b < 110 && r > g && g > b + 20 && r - g < 60; }

struct Colour {
    const char* name;
    bool (*test)(int, int, int);
};
const Colour kColours[] = {{"red", red},       {"camouflage", camouflage}, {"green", green},
                           {"yellow", yellowPaint}, {"blue", blue},             {"grain", grain}};

struct Shot {
    std::string name;
    const Colour* colour;
    std::unique_ptr<Picture> picture, ground;
    bool vehicle(int x, int y) const;
};

int difference(const Picture& a, const Picture& b, int x, int y) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
    return d;
}

bool Shot::vehicle(int x, int y) const { return !readout(x, y) && difference(*picture, *ground, x, y) >= 60; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vehicle_screenshot_check NAME=red|camouflage|green|yellow|blue|grain ...\n");
        return 2;
    }
    Checks check;
    std::vector<Shot> shots;
    for (int i = 1; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq) return 2;
        Shot s{std::string(argv[i], static_cast<std::size_t>(eq - argv[i])), nullptr, nullptr, nullptr};
        for (const Colour& c : kColours)
            if (std::strcmp(eq + 1, c.name) == 0) s.colour = &c;
        if (!s.colour) return 2;
        s.picture = std::make_unique<Picture>((s.name + ".png").c_str());
        s.ground = std::make_unique<Picture>((s.name + "_ground.png").c_str());
        if (!check.whole(*s.picture, s.name) || !check.whole(*s.ground, s.name + " without it")) return 1;
        shots.push_back(std::move(s));
    }
    for (const Shot& s : shots) {
        long all = 0, vehicle = 0, coloured = 0;
        for (int y = kY0; y < kY1; ++y)
            for (int x = kX0; x < kX1; ++x) {
                if (readout(x, y)) continue;
                ++all;
                if (!s.vehicle(x, y)) continue;
                ++vehicle;
                const unsigned char* c = s.picture->at(x, y);
                coloured += s.colour->test(c[0], c[1], c[2]) ? 1 : 0;
            }
        const double share = static_cast<double>(vehicle) / static_cast<double>(all);
        check(share > 0.03 && share < 0.6, s.name + ": the vehicle takes a fair share of the view", share);
        const double paint = vehicle ? static_cast<double>(coloured) / static_cast<double>(vehicle) : 0;
        // Tyres, steel, glass and the shadow take the rest.
        check(paint > 0.05, s.name + ": much of it " + s.colour->name, paint);
        if (s.colour->test == camouflage) {
            long factory = 0;
            for (int y = kY0; y < kY1; ++y)
                for (int x = kX0; x < kX1; ++x) {
                    const unsigned char* c = s.picture->at(x, y);
                    factory += s.vehicle(x, y) && red(c[0], c[1], c[2]);
                }
            const double redShare = vehicle ? static_cast<double>(factory) / static_cast<double>(vehicle) : 1;
            check(redShare < 0.03, s.name + ": none of the free tractor's red", redShare);
        }
    }
    for (std::size_t a = 0; a < shots.size(); ++a)
        for (std::size_t b = a + 1; b < shots.size(); ++b) {
            if (shots[a].name.rfind("tool_", 0) != 0 || shots[b].name.rfind("tool_", 0) != 0) continue;
            // Where either picture has its vehicle, the two differ.
            double sum = 0;
            long n = 0;
            for (int y = kY0; y < kY1; ++y)
                for (int x = kX0; x < kX1; ++x)
                    if (shots[a].vehicle(x, y) || shots[b].vehicle(x, y)) {
                        sum += difference(*shots[a].picture, *shots[b].picture, x, y);
                        ++n;
                    }
            const double mean = n ? sum / (3.0 * static_cast<double>(n)) : 0;
            check(mean > 12, shots[a].name + " and " + shots[b].name + " differ", mean);
        }
    return check.failures() ? 1 : 0;
}
