// Checks the showcase pictures as a player would look at them: each is a real
// picture (the window's size, many colours), the models in it take a fair
// share of the frame in colours of their own, and the driven tractor's wheels,
// seen from the side while it turns, are round: the share of wheel pixels in
// each wheel's box is a disc's (pi / 4), not a square's or a sliver's.
#define STB_IMAGE_IMPLEMENTATION
#include <algorithm>
#include <cmath>
#include <vector>

#include "picture.hpp"

namespace {

bool tyre(int r, int g, int b) { return r < 45 && g < 45 && b < 45; }
bool rim(int r, int g, int b) { return r > 90 && g > 75 && b < 50 && r > 3 * b; }
// Neither sky, nor grass, nor the dirt track: something standing on the ground.
bool model(int r, int g, int b) {
    bool track = r > g && g > b && r - b < 90 && r > 90 && r < 200;
    return !sky(r, g, b) && !grass(r, g, b) && !track;
}

struct Blob {
    int x0, y0, x1, y1;  // the box, x1 and y1 past the end
    long pixels;
    int midX() const { return (x0 + x1) / 2; }
    int midY() const { return (y0 + y1) / 2; }
};

// The connected patches of pixels that pass `test`, biggest first.
template <class F>
std::vector<Blob> blobs(const Picture& p, F test) {
    std::vector<char> seen(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h), 0);
    auto passes = [&](int x, int y) {
        const unsigned char* c = p.at(x, y);
        return test(c[0], c[1], c[2]);
    };
    auto index = [&](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) + static_cast<std::size_t>(x); };
    std::vector<Blob> out;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (seen[index(x, y)] || !passes(x, y)) continue;
            Blob b{x, y, x + 1, y + 1, 0};
            stack.push_back({x, y});
            seen[index(x, y)] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                ++b.pixels;
                b.x0 = std::min(b.x0, cx), b.y0 = std::min(b.y0, cy);
                b.x1 = std::max(b.x1, cx + 1), b.y1 = std::max(b.y1, cy + 1);
                const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    int nx = cx + dx[k], ny = cy + dy[k];
                    if (nx < 0 || ny < 0 || nx >= p.w || ny >= p.h || seen[index(nx, ny)] || !passes(nx, ny)) continue;
                    seen[index(nx, ny)] = 1;
                    stack.push_back({nx, ny});
                }
            }
            out.push_back(b);
        }
    std::sort(out.begin(), out.end(), [](const Blob& a, const Blob& b) { return a.pixels > b.pixels; });
    return out;
}

bool wheelPixel(int r, int g, int b) { return tyre(r, g, b) || rim(r, g, b); }

// The wheel round a rim: from the rim's edges out along its middle row and
// column while the pixels are tyre.
Blob wheelAround(const Picture& p, const Blob& rimBlob) {
    auto on = [&](int x, int y) {
        const unsigned char* c = p.at(x, y);
        return wheelPixel(c[0], c[1], c[2]);
    };
    int cx = rimBlob.midX(), cy = rimBlob.midY();
    Blob w = rimBlob;
    while (w.x0 > 0 && on(w.x0 - 1, cy)) --w.x0;
    while (w.x1 < p.w && on(w.x1, cy)) ++w.x1;
    while (w.y0 > 0 && on(cx, w.y0 - 1)) --w.y0;
    while (w.y1 < p.h && on(cx, w.y1)) ++w.y1;
    // Parts of the tractor as dark as the tyre may touch it on one side: the
    // nearer edge of the two stands for both.
    int half = std::min(cx - w.x0, w.x1 - cx);
    w.x0 = cx - half;
    w.x1 = cx + half;
    return w;
}

// Rims, one patch each: a hub ringed by dark bolts is a patch inside its
// rim's, and counts as that rim.
std::vector<Blob> rimsOf(const Picture& p) {
    std::vector<Blob> out;
    for (const Blob& b : blobs(p, rim)) {
        if (b.pixels < 100) break;
        bool inside = std::any_of(out.begin(), out.end(), [&](const Blob& o) {
            return b.x0 >= o.x0 && b.x1 <= o.x1 && b.y0 >= o.y0 && b.y1 <= o.y1;
        });
        if (!inside) out.push_back(b);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: showcase_check SIDE REAR TRACTORS HARVESTER TOOLS FARM FIELD_A FIELD_B (PNGs)\n");
        return 2;
    }
    Checks check;
    // Every picture: whole, and the models in it cover a fair share of it.
    struct Shot {
        const char* file;
        const char* what;
        double share;  // of the frame below the horizon that is model, at least
        std::size_t colours;
    };
    const Shot shots[] = {{argv[1], "the tractor from the side", 0.12, 250}, {argv[2], "the tractor from behind", 0.08, 250},
                          {argv[3], "the row of tractors", 0.05, 250},       {argv[4], "the harvester", 0.08, 200},
                          {argv[5], "the tools", 0.05, 250},                 {argv[6], "the farm buildings", 0.1, 250},
                          {argv[7], "weeds and ripe wheat", 0.12, 120},      {argv[8], "furrows and sprouts", 0.08, 100}};
    for (const Shot& s : shots) {
        Picture p(s.file);
        if (!check.whole(p, s.what, s.colours)) continue;
        double m = p.share(0, 200, p.w, p.h, model);
        check(m > s.share, s.what + std::string(": the models take their share of the frame"), m);
        double up = p.share(0, 0, p.w, 60, sky);
        check(up > 0.5, s.what + std::string(": sky above"), up);
    }

    // Side on, the two biggest yellow patches are the rims of the big rear
    // wheel and of the steered front one; a disc fills pi/4 of its box.
    Picture side(argv[1]);
    if (side.px) {
        std::vector<Blob> rims = rimsOf(side);
        std::vector<Blob> wheels;
        for (std::size_t i = 0; i < 2 && i < rims.size(); ++i) wheels.push_back(wheelAround(side, rims[i]));
        check(wheels.size() == 2, "two wheels seen from the side", static_cast<double>(wheels.size()));
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            const Blob& b = wheels[i];
            // The lower half, where nothing of the tractor stands behind the
            // wheel: a half disc fills pi/4 of its half box too.
            double fill = side.share(b.x0, b.midY(), b.x1, b.y1, wheelPixel);
            double aspect = static_cast<double>(b.x1 - b.x0) / static_cast<double>(b.y1 - b.y0);
            std::string n = "wheel " + std::to_string(i);
            check(fill > 0.72 && fill < 0.88, n + " is round from the side: wheel pixels in its box", fill);
            check(aspect > 0.8 && aspect < 1.2, n + " is as wide as it is high", aspect);
            check(b.y1 - b.y0 > 60, n + " is big enough to judge", b.y1 - b.y0);
        }
        if (wheels.size() == 2) {
            double ratio = static_cast<double>(wheels[0].y1 - wheels[0].y0) / static_cast<double>(wheels[1].y1 - wheels[1].y0);
            check(ratio > 1.3, "the rear wheel stands taller than the front one", ratio);
        }
    }
    // From behind, the rear tyres are tall and narrow: their treads face the camera.
    Picture rear(argv[2]);
    if (rear.px) {
        std::vector<Blob> t = blobs(rear, tyre);
        int tall = 0;
        for (std::size_t i = 0; i < t.size() && i < 4; ++i)
            if (t[i].y1 - t[i].y0 > 2 * (t[i].x1 - t[i].x0) && t[i].pixels > 300) ++tall;
        check(tall >= 2, "two tall, narrow rear tyres seen from behind", tall);
    }
    return check.failures() ? 1 : 0;
}
