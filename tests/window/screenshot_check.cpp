// Checks that a screenshot of the GamePlay scene is a real picture of it: the
// window's size, sky at the top, grass below, the red tractor in the middle,
// the white countdown text over it, and enough different colours that it is
// neither blank nor one flat colour.
#include <cstdio>
#include <set>
#include <string>

#include <stb_image.h>

namespace {

struct Picture {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    const unsigned char* at(int x, int y) const { return px + (static_cast<std::size_t>(y) * w + x) * 3; }
};

// Share of the pixels in [x0, x1) x [y0, y1) (top-left origin) that pass `test`.
template <class F>
double share(const Picture& p, int x0, int y0, int x1, int y1, F test) {
    long hit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const unsigned char* c = p.at(x, y);
            hit += test(c[0], c[1], c[2]) ? 1 : 0;
        }
    return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
}

int failures = 0;

void check(bool ok, const std::string& what, double value) {
    std::printf("%s %s (%.3f)\n", ok ? "ok  " : "FAIL", what.c_str(), value);
    failures += ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot_check FILE.png\n");
        return 2;
    }
    Picture p;
    int channels = 0;
    p.px = stbi_load(argv[1], &p.w, &p.h, &channels, 3);
    if (!p.px) {
        std::printf("FAIL cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    check(p.w == 1280 && p.h == 720, "the picture is 1280x720: " + std::to_string(p.w) + "x" + std::to_string(p.h), 0);
    if (p.w != 1280 || p.h != 720) return 1;

    auto sky = [](int r, int g, int b) { return b > 150 && b > r + 25 && b >= g; };
    auto grass = [](int r, int g, int b) { return g > r + 25 && g > b + 40; };
    auto red = [](int r, int g, int b) { return r > 110 && r > g + 60 && r > b + 60; };
    auto dark = [](int r, int g, int b) { return r < 50 && g < 50 && b < 50; };
    auto white = [](int r, int g, int b) { return r > 225 && g > 225 && b > 225; };

    double s = share(p, 0, 90, 1280, 200, sky);
    check(s > 0.25, "sky above the horizon", s);
    double g = share(p, 300, 420, 980, 720, grass);
    check(g > 0.5, "grass below the vehicle", g);
    double v = share(p, 540, 200, 740, 400, red);
    check(v > 0.08, "the red tractor in the middle", v);
    double t = share(p, 540, 200, 740, 400, dark);
    check(t > 0.05, "its dark tyres", t);
    // Text is strokes: some white in the timer's box, far from all of it.
    double w = share(p, 500, 20, 780, 70, white);
    check(w > 0.04 && w < 0.6, "the white countdown text", w);

    std::set<int> colours;
    for (int y = 0; y < p.h; y += 2)
        for (int x = 0; x < p.w; x += 2) {
            const unsigned char* c = p.at(x, y);
            colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
        }
    check(colours.size() > 300, "not blank and not one colour: " + std::to_string(colours.size()) + " colours",
          static_cast<double>(colours.size()));
    stbi_image_free(p.px);
    return failures ? 1 : 0;
}
