// Checks that screenshots of the windowed game are real pictures of it.
//   screenshot_check --menu DIR      the front end's screens in DIR (splash,
//                                    main, wheel, modes, levels, garage,
//                                    garage_unlock, exit, sound): each shows
//                                    what makes it that screen, and no
//                                    two are the same picture
// Every picture must be the window's size and have enough different colours
// that it is neither blank nor one flat colour.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "picture.hpp"

namespace {

using Test = std::function<bool(int r, int g, int b)>;

Checks check;

// Mean difference of two pictures per channel, 0..255.
double difference(const Picture& a, const Picture& b) {
    const std::size_t n = static_cast<std::size_t>(a.w) * a.h * 3;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += std::abs(a.px[i] - b.px[i]);
    return sum / static_cast<double>(n);
}

const Test red = [](int r, int g, int b) { return r > 110 && r > g + 60 && r > b + 60; };
const Test gold = [](int r, int g, int b) { return r > 200 && g > 140 && b < 120 && r > b + 100; };
const Test cream = [](int r, int g, int b) { return r > 220 && g > 210 && b > 180 && r >= b; };
const Test green = [](int r, int g, int b) { return g > r + 30 && g > b + 30 && g > 120; };
const Test dimmed = [](int r, int g, int b) { return r + g + b < 260; };
const Test keyGrey = [](int r, int g, int b) { return r > 60 && r < 110 && std::abs(r - g) < 12 && b >= r && b < r + 25; };
const Test purple = [](int r, int g, int b) { return b > 110 && r > 80 && g < 80 && b > g + 60; };
const Test orange = [](int r, int g, int b) { return r > 200 && g > 110 && g < 170 && b < 60; };
const Test greyed = [](int r, int g, int b) { return r < 190 && r > 60 && std::abs(r - b) < 70 && std::abs(r - g) < 30; };

struct Feature {
    const char* what;
    int x0, y0, x1, y1;
    Test test;
    double least, most;
};

struct Screen {
    const char* name;
    std::vector<Feature> features;
};

int menu(const std::string& dir) {
    // Places in reference pixels, the window being the 1280x720 reference.
    const std::vector<Screen> screens = {
        {"splash", {{"the gold title", 340, 170, 940, 270, gold, 0.15, 0.8},
                    {"the crops' pictures", 180, 400, 1100, 510, green, 0.03, 0.6},
                    // the start-up's medium banner covers the bar's left part
                    {"the loading bar's fill", 600, 566, 890, 580, gold, 0.15, 1}}},
        {"main", {{"the gold title", 80, 120, 640, 220, gold, 0.15, 0.8},
                  {"the gold PLAY key", 210, 345, 510, 440, gold, 0.5, 1},
                  {"the red EXIT key", 380, 575, 590, 635, red, 0.5, 1},
                  {"the farm behind", 700, 560, 1280, 720, grass, 0.2, 1},
                  // below the score board, clear of the top-right banner
                  {"the cream LUCKY WHEEL key", 1000, 404, 1240, 508, cream, 0.5, 1},
                  {"the cream sound and settings keys at the bottom right", 1104, 644, 1260, 700, cream, 0.5, 1}}},
        {"wheel", {{"the wheel's red sectors", 420, 120, 860, 580, red, 0.05, 1},
                   {"the wheel's green stage", 0, 600, 400, 720, grass, 0.5, 1},
                   {"no menu left: no gold title", 80, 120, 640, 220, gold, 0, 0.05}}},
        {"modes", {{"the first crop card", 150, 190, 450, 380, cream, 0.3, 1},
                   {"the last crop card", 830, 416, 1130, 606, cream, 0.3, 1},
                   {"the wheat picture", 245, 195, 355, 305, gold, 0.05, 0.7}}},
        {"levels", {{"the open first level", 120, 196, 350, 362, gold, 0.5, 1},
                    {"the greyed third level", 660, 196, 890, 362, greyed, 0.5, 1},
                    {"the padlock on it", 834, 204, 882, 252, gold, 0.15, 0.8}}},
        {"garage", {{"its own grey BACK key, where the menu's score would be", 24, 16, 130, 56, keyGrey, 0.6, 1},
                    {"the free vehicle's red on the stage", 440, 200, 840, 520, red, 0.03, 1},
                    {"the green PLAY key", 500, 580, 780, 636, green, 0.6, 1}}},
        {"garage_unlock", {{"the orange BUY key over PLAY", 500, 580, 780, 636, orange, 0.6, 1},
                           {"no green PLAY showing", 500, 580, 780, 636, green, 0, 0.02},
                           {"the purple WATCH VIDEO key beside it", 812, 578, 1030, 640, purple, 0.5, 1},
                           {"its white caption", 830, 580, 1030, 612, white, 0.04, 0.6}}},
        // The box stands right of the medium banner the exit panel shows.
        {"exit", {{"the red YES", 750, 330, 930, 395, red, 0.5, 1},
                  {"the green NO", 970, 330, 1150, 395, green, 0.5, 1},
                  {"the dimmed menu", 640, 560, 1280, 720, dimmed, 0.6, 1}}},
        {"sound", {{"the slider's gold fill", 480, 355, 860, 365, gold, 0.5, 1},
                   {"the white SOUND heading", 500, 226, 780, 286, white, 0.04, 0.6}}},
    };
    std::vector<std::unique_ptr<Picture>> pictures;
    for (const Screen& s : screens) {
        std::string path = dir + "/" + s.name + ".png";
        auto p = std::make_unique<Picture>(path.c_str());
        if (!check.whole(*p, path)) return 1;
        for (const Feature& f : s.features) {
            double v = p->share(f.x0, f.y0, f.x1, f.y1, f.test);
            check(v >= f.least && v <= f.most, std::string(s.name) + ": " + f.what, v);
        }
        pictures.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            double d = difference(*pictures[i], *pictures[j]);
            check(d > 8, std::string(screens[i].name) + " and " + screens[j].name + " are different pictures", d);
        }
    return check.failures() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--menu") return menu(argv[2]);
    std::fprintf(stderr, "usage: screenshot_check --menu DIR\n");
    return 2;
}
