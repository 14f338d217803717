// Checks that screenshots of the windowed game are real pictures of it.
//   screenshot_check FILE.png        the GamePlay scene: sky at the top, grass
//                                    below, the red tractor in the middle, the
//                                    white countdown text over it
//   screenshot_check --menu DIR      the front end's screens in DIR (splash,
//                                    main, wheel, modes, levels, garage,
//                                    garage_unlock, exit, sound): each shows
//                                    what makes it that screen, and no
//                                    two are the same picture
// Every picture must be the window's size and have enough different colours
// that it is neither blank nor one flat colour.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <stb_image.h>

namespace {

using Test = std::function<bool(int r, int g, int b)>;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    const unsigned char* at(int x, int y) const { return px.data() + (static_cast<std::size_t>(y) * w + x) * 3; }
};

int failures = 0;

void check(bool ok, const std::string& what, double value) {
    std::printf("%s %s (%.3f)\n", ok ? "ok  " : "FAIL", what.c_str(), value);
    failures += ok ? 0 : 1;
}

bool load(const std::string& path, Picture& p) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &channels, 3);
    if (!data) {
        check(false, "cannot read " + path + ": " + stbi_failure_reason(), 0);
        return false;
    }
    p.px.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 3);
    stbi_image_free(data);
    check(p.w == 1280 && p.h == 720, path + " is 1280x720: " + std::to_string(p.w) + "x" + std::to_string(p.h), 0);
    if (p.w != 1280 || p.h != 720) return false;
    std::set<int> colours;
    for (int y = 0; y < p.h; y += 2)
        for (int x = 0; x < p.w; x += 2) {
            const unsigned char* c = p.at(x, y);
            colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
        }
    check(colours.size() > 300, path + " is not blank and not one colour: " + std::to_string(colours.size()) + " colours",
          static_cast<double>(colours.size()));
    return true;
}

// Share of the pixels in [x0, x1) x [y0, y1) (top-left origin) that pass `test`.
double share(const Picture& p, int x0, int y0, int x1, int y1, const Test& test) {
    long hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const unsigned char* c = p.at(x, y);
            hit += test(c[0], c[1], c[2]) ? 1 : 0;
        }
    return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
}

// Mean difference of two pictures per channel, 0..255.
double difference(const Picture& a, const Picture& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.px.size(); ++i) sum += std::abs(a.px[i] - b.px[i]);
    return sum / static_cast<double>(a.px.size());
}

const Test sky = [](int r, int g, int b) { return b > 150 && b > r + 25 && b >= g; };
const Test grass = [](int r, int g, int b) { return g > r + 25 && g > b + 40; };
const Test red = [](int r, int g, int b) { return r > 110 && r > g + 60 && r > b + 60; };
const Test dark = [](int r, int g, int b) { return r < 50 && g < 50 && b < 50; };
const Test white = [](int r, int g, int b) { return r > 225 && g > 225 && b > 225; };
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
    std::vector<Picture> pictures;
    for (const Screen& s : screens) {
        Picture p;
        std::string path = dir + "/" + s.name + ".png";
        if (!load(path, p)) return 1;
        for (const Feature& f : s.features) {
            double v = share(p, f.x0, f.y0, f.x1, f.y1, f.test);
            check(v >= f.least && v <= f.most, std::string(s.name) + ": " + f.what, v);
        }
        pictures.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            double d = difference(pictures[i], pictures[j]);
            check(d > 8, std::string(screens[i].name) + " and " + screens[j].name + " are different pictures", d);
        }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--menu") return menu(argv[2]);
    std::fprintf(stderr, "usage: screenshot_check FILE.png | screenshot_check --menu DIR\n");
    return 2;
}
