// Checks the screenshots of the garage: three vehicles on the stage, each in
// its own paint (factory red, camouflage before and after an orange sun decal,
// cow print), the panels drawn around them, the not-enough-cash panel and the
// share dialog with its text; and the showroom camera's own capture, 1920x1080,
// the right way up, without the panels.
#define STB_IMAGE_IMPLEMENTATION
#include <cmath>

#include "picture.hpp"

namespace {

// The stage in the middle of the picture, where the vehicle stands.
constexpr int kX0 = 440, kY0 = 200, kX1 = 840, kY1 = 520;

bool red(int r, int g, int b) { return r > 140 && g < 70 && b < 70; }
bool camouflage(int r, int g, int b) { return r < 140 && g < 140 && g > b + 12 && r > b + 4; }
bool orange(int r, int g, int b) { return r > 200 && g > 90 && r - g > 60 && b < 90; }
bool yellowText(int r, int g, int b) { return r > 200 && g > 170 && b < 120; }

// Mean difference of the stage between two pictures, 0..255.
double difference(const Picture& a, const Picture& b) {
    double sum = 0;
    long n = 0;
    for (int y = kY0; y < kY1; y += 2)
        for (int x = kX0; x < kX1; x += 2, ++n)
            for (int c = 0; c < 3; ++c) sum += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
    return n ? sum / (3.0 * static_cast<double>(n)) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: garage_screenshot_check RED PLAIN-CAMOUFLAGE CAMOUFLAGE COMPACT CASH SHARE CAPTURE\n");
        return 2;
    }
    Checks check;
    Picture redShot(argv[1]), plainShot(argv[2]), camoShot(argv[3]), compactShot(argv[4]), cash(argv[5]), share(argv[6]);
    bool all = true;
    for (auto [p, name] : {std::pair{&redShot, "the red vehicle"}, {&plainShot, "the camouflaged vehicle"},
                           {&camoShot, "the camouflaged vehicle with its decal"}, {&compactShot, "the compact vehicle"},
                           {&cash, "the cash panel"}, {&share, "the share dialog"}})
        all = check.whole(*p, name) && all;
    if (!all) return 1;

    // The free vehicle is the smallest class: its paint covers less of the stage.
    double s = redShot.share(kX0, kY0, kX1, kY1, red);
    check(s > 0.03, "the free vehicle in its factory red", s);
    s = redShot.share(20, 92, 380, 590, dark);
    check(s > 0.1, "the paint shop panel on the left", s);
    s = redShot.share(920, 116, 1250, 146, yellowText);
    check(s > 0.02, "the ratings heading on the right", s);

    s = camoShot.share(kX0, kY0, kX1, kY1, camouflage);
    check(s > 0.06, "the heavy vehicle repainted camouflage", s);
    // Its rims are red; the bonnet and cab above them are not.
    s = camoShot.share(kX0, kY0, kX1, 340, red);
    check(s < 0.01, "and no red paint left on its body", s);
    // The decal is the only change between the two pictures of it.
    const double before = plainShot.share(kX0, kY0, kX1, kY1, orange);
    s = camoShot.share(kX0, kY0, kX1, kY1, orange) - before;
    check(s > 0.002, "the orange sun decal on the camouflage", s);
    const double d0 = difference(plainShot, camoShot);
    check(d0 < 3, "and nothing else changed with it", d0);

    s = compactShot.share(kX0, kY0, kX1, kY1, white);
    check(s > 0.02, "the compact vehicle's cow print: white", s);
    s = compactShot.share(kX0, kY0, kX1, kY1, dark);
    check(s > 0.04, "and black", s);

    double d = difference(redShot, plainShot);
    check(d > 12, "the first two vehicles differ", d);
    d = difference(camoShot, compactShot);
    check(d > 12, "the last two vehicles differ", d);

    auto panelGreen = [](int r, int g, int b) { return g > r + 8 && g > b + 8 && g < 90; };
    s = cash.share(400, 180, 880, 520, panelGreen);
    check(s > 0.35, "the green not-enough-cash panel", s);
    s = cash.share(430, 190, 850, 240, yellowText);
    check(s > 0.08, "its yellow heading", s);
    s = cash.share(0, 600, 380, 660, dark);
    check(s > 0.3, "the garage dimmed behind it", s);

    auto navy = [](int r, int g, int b) { return r < 45 && g < 50 && b < 70 && b >= r; };
    s = share.share(260, 160, 1020, 560, navy);
    check(s > 0.4, "the dark share dialog", s);
    s = share.share(400, 170, 880, 210, yellowText);
    check(s > 0.04, "its yellow title", s);
    s = share.share(300, 340, 980, 450, white);
    check(s > 0.006, "the share text in its box", s);
    Picture capture(argv[7]);
    if (!capture.px) return 1;
    check(capture.w == 1920 && capture.h == 1080, "the capture is 1920x1080", capture.w);
    if (capture.w != 1920 || capture.h != 1080) return 1;
    auto wall = [](int r, int g, int b) {
        return std::abs(r - g) < 14 && std::abs(g - b) < 14 && r > 110 && r < 190;
    };
    s = capture.share(0, 0, 1920, 300, wall);
    check(s > 0.9, "the hall's back wall at the top of the capture", s);
    s = capture.share(0, 900, 1920, 1080, wall);
    check(s < 0.8, "the floor, not the wall, at its bottom", s);
    s = capture.share(660, 300, 1260, 760, red);
    check(s > 0.03, "the red vehicle in the middle", s);
    s = capture.share(30, 130, 500, 780, dark);
    check(s < 0.05, "no paint shop panel: the camera's view only", s);
    return check.failures() ? 1 : 0;
}
