// Checks the pictures of the farm and its machines as a player would look at
// them. Each argument is a picture, or PICTURE:EMPTY for one whose subject is
// a machine, EMPTY being the same view with the machine moved away. Every
// picture is 1280x720, neither blank nor flat, and made of several distinct
// colours (hues that each cover a share of it, not one wash of green); a
// machine covers a reasonable share of its picture: the pixels that change
// when it is taken away.
#define STB_IMAGE_IMPLEMENTATION
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "picture.hpp"

namespace {

// Hue buckets of 30 degrees that each hold at least 0.5 % of the picture in
// a colour with some saturation: the sky, the grass, red paint, soil, straw.
int distinctHues(const Picture& p) {
    long bucket[12] = {};
    long all = 0;
    for (int y = 0; y < p.h; y += 2)
        for (int x = 0; x < p.w; x += 2, ++all) {
            const unsigned char* c = p.at(x, y);
            int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
            if (hi < 40 || hi - lo < hi / 4) continue;
            double r = c[0], g = c[1], b = c[2], d = hi - lo, h;
            if (hi == c[0]) h = std::fmod((g - b) / d + 6, 6);
            else if (hi == c[1]) h = (b - r) / d + 2;
            else h = (r - g) / d + 4;
            ++bucket[static_cast<int>(h * 2) % 12];
        }
    int n = 0;
    for (long k : bucket) n += k * 200 >= all ? 1 : 0;
    return n;
}

// Share of the frame that differs between the two pictures.
double changed(const Picture& a, const Picture& b) {
    if (a.w != b.w || a.h != b.h) return 0;
    long hit = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            hit += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60 ? 1 : 0;
        }
    return static_cast<double>(hit) / (static_cast<double>(a.w) * a.h);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: looks_check PICTURE[:EMPTY]... (PNGs)\n");
        return 2;
    }
    Checks check;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::size_t colon = arg.find(':');
        std::string file = arg.substr(0, colon);
        Picture p(file.c_str());
        if (!check.whole(p, file)) continue;
        int hues = distinctHues(p);
        check(hues >= 3, file + ": distinct colours (hues holding a share of the picture)", hues);
        if (colon == std::string::npos) continue;
        std::string emptyFile = arg.substr(colon + 1);
        Picture empty(emptyFile.c_str());
        if (!check.whole(empty, emptyFile)) continue;
        // Big enough to judge, and not so close that it is all there is.
        double share = changed(p, empty);
        check(share > 0.04 && share < 0.7, file + ": the machine's share of the frame", share);
    }
    return check.failures() == 0 ? 0 : 1;
}
