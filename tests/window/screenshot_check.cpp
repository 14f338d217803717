// Checks that a screenshot of the GamePlay scene is a real picture of it: the
// window's size, sky at the top, grass below, the red tractor in the middle,
// the white countdown text over it, and enough different colours that it is
// neither blank nor one flat colour.
#define STB_IMAGE_IMPLEMENTATION
#include "picture.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot_check FILE.png\n");
        return 2;
    }
    Picture p(argv[1]);
    Checks check;
    if (!check.whole(p, "the picture")) return 1;

    auto red = [](int r, int g, int b) { return r > 110 && r > g + 60 && r > b + 60; };

    double s = p.share(0, 90, 1280, 200, sky);
    check(s > 0.25, "sky above the horizon", s);
    double g = p.share(300, 420, 980, 720, grass);
    check(g > 0.5, "grass below the vehicle", g);
    double v = p.share(540, 200, 740, 400, red);
    check(v > 0.08, "the red tractor in the middle", v);
    double t = p.share(540, 200, 740, 400, dark);
    check(t > 0.05, "its dark tyres", t);
    // Text is strokes: some white in the timer's box, far from all of it.
    double w = p.share(500, 20, 780, 70, white);
    check(w > 0.04 && w < 0.6, "the white countdown text", w);
    return check.failures() ? 1 : 0;
}
