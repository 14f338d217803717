#pragma once
// What the screenshot checkers share: a PNG read into RGB pixels, the share of
// a region whose pixels pass a colour test, and a tally of failed checks.
#include <cstdio>
#include <set>
#include <string>

#include <stb_image.h>

struct Picture {
    int w = 0, h = 0;
    unsigned char* px = nullptr;

    explicit Picture(const char* file) {
        int channels = 0;
        px = stbi_load(file, &w, &h, &channels, 3);
        if (!px) std::printf("FAIL cannot read %s: %s\n", file, stbi_failure_reason());
    }
    ~Picture() { stbi_image_free(px); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    const unsigned char* at(int x, int y) const { return px + (static_cast<std::size_t>(y) * w + x) * 3; }

    // Share of the pixels in [x0, x1) x [y0, y1) (top-left origin) that pass `test`.
    template <class F>
    double share(int x0, int y0, int x1, int y1, F test) const {
        long hit = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) {
                const unsigned char* c = at(x, y);
                hit += test(c[0], c[1], c[2]) ? 1 : 0;
            }
        return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
    }

    // Distinct colours at 5 bits a channel, sampled every other pixel.
    std::size_t colourCount() const {
        std::set<int> colours;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) {
                const unsigned char* c = at(x, y);
                colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
            }
        return colours.size();
    }
};

class Checks {
public:
    void operator()(bool ok, const std::string& what, double value) {
        std::printf("%s %s (%.3f)\n", ok ? "ok  " : "FAIL", what.c_str(), value);
        failures_ += ok ? 0 : 1;
    }
    // The window's size, and neither blank nor one flat colour (a flat painted
    // picture, or one of little more than sky, grass and soil, has fewer
    // colours than a busy scene).
    bool whole(const Picture& p, const std::string& name, std::size_t minColours = 300) {
        if (!p.px) {
            ++failures_;
            return false;
        }
        bool sized = p.w == 1280 && p.h == 720;
        (*this)(sized, name + " is 1280x720: " + std::to_string(p.w) + "x" + std::to_string(p.h), 0);
        if (!sized) return false;
        std::size_t n = p.colourCount();
        (*this)(n > minColours, name + " is not blank and not one colour: " + std::to_string(n) + " colours",
                static_cast<double>(n));
        return true;
    }
    int failures() const { return failures_; }

private:
    int failures_ = 0;
};

inline bool sky(int r, int g, int b) { return b > 150 && b > r + 25 && b >= g; }
inline bool grass(int r, int g, int b) { return g > r + 25 && g > b + 40; }
inline bool dark(int r, int g, int b) { return r < 50 && g < 50 && b < 50; }
inline bool white(int r, int g, int b) { return r > 225 && g > 225 && b > 225; }
inline bool yellow(int r, int g, int b) { return r > 190 && g > 140 && b < 110; }
