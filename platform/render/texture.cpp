/*
 * Keeps texture pixels on the CPU as a chain of mip levels, and draws the named pictures
 * procedurally. Readers and writers first let a pending painter run, so postponed painting happens
 * before anything looks at or changes the pixels. Pixel writes leave the version alone; apply can
 * rebuild the smaller levels and then raises it. For named pictures, a lookup goes to the current
 * engine's cache, then to the built-in drawings, then to those registered with define. The
 * built-in ones go through paint, which samples a colour function at pixel centres and builds the
 * mip levels.
 */
#include "platform/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/engine.hpp"

namespace tillmark {

// Sizes below 1 are raised to 1, so level 0 always has a pixel. Levels start opaque white; 8x4,
// for example, is followed by 4x2, 2x1 and 1x1, the shorter side staying at 1.
Texture2D::Texture2D(int width, int height, bool mipChain) : width_(std::max(1, width)), height_(std::max(1, height)) {
    int w = width_, h = height_;
    for (;;) {
        levels_.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Color32{255, 255, 255, 255});
        if (!mipChain || (w == 1 && h == 1)) break;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

// Shifting gives the same result as the constructor's repeated halving, rounding down each time: 5
// becomes 2, then 1. The two must agree, because pixel indices are computed from this width.
int Texture2D::width(int mip) const { return std::max(1, width_ >> mip); }
int Texture2D::height(int mip) const { return std::max(1, height_ >> mip); }

// Const because reading can trigger the painting. With no painter set, the stale mark stays, so
// one set later still gets to paint.
void Texture2D::settle() const {
    if (!stale_ || !painter_) return;
    // Cleared before the painter runs: the painter's own setPixel calls come back through settle
    // and would otherwise recurse without end.
    stale_ = false;
    // Painting fills in what repaintLater announced: the version stays.
    painter_(const_cast<Texture2D&>(*this));
}

std::vector<Color32> Texture2D::getPixels32(int mip) const {
    settle();
    return levels_.at(static_cast<std::size_t>(mip));
}

void Texture2D::setPixels32(const std::vector<Color32>& pixels, int mip) {
    // Pending painting has to happen first, or it would run at a later read and overwrite these
    // pixels.
    settle();
    auto& level = levels_.at(static_cast<std::size_t>(mip));
    // A list of the wrong length is ignored without notice, since a level must keep exactly width
    // times height pixels. A level that does not exist throws from at.
    if (pixels.size() == level.size()) level = pixels;
}

Color32 Texture2D::getPixel(int x, int y, int mip) const {
    int w = width(mip), h = height(mip);
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    settle();
    return levels_.at(static_cast<std::size_t>(mip))[static_cast<std::size_t>(y * w + x)];
}

void Texture2D::setPixel(int x, int y, Color32 c, int mip) {
    int w = width(mip), h = height(mip);
    // Tested before the index is formed: x equal to the width would otherwise land on the first
    // pixel of the next row.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    settle();
    levels_.at(static_cast<std::size_t>(mip))[static_cast<std::size_t>(y * w + x)] = c;
}

void Texture2D::fill(Color32 c) {
    settle();
    // Fills the smaller levels too, so they match without a rebuild; the version still waits for
    // apply.
    for (auto& level : levels_) std::fill(level.begin(), level.end(), c);
}

void Texture2D::apply(bool updateMipmaps) {
    settle();
    if (updateMipmaps) {
        // Goes from large to small because each level is averaged from the one just finished above
        // it.
        for (std::size_t m = 1; m < levels_.size(); ++m) {
            int w = width(static_cast<int>(m)), h = height(static_cast<int>(m));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sum[4] = {0, 0, 0, 0};
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            // The read clamps at the border, which matters once one side has
                            // reached 1: going from 4x1 to 2x1, the second row falls back on row 0
                            // and the same pixels count twice.
                            Color32 p = getPixel(2 * x + dx, 2 * y + dy, static_cast<int>(m) - 1);
                            sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, sum[3] += p.a;
                        }
                    // Four bytes sum to at most 1020, so the quotient fits a byte; the division
                    // rounds down.
                    levels_[m][static_cast<std::size_t>(y * w + x)] = {
                        static_cast<std::uint8_t>(sum[0] / 4), static_cast<std::uint8_t>(sum[1] / 4),
                        static_cast<std::uint8_t>(sum[2] / 4), static_cast<std::uint8_t>(sum[3] / 4)};
                }
        }
    }
    // Raised even when the mip levels were left alone, since level 0 may have changed.
    ++version_;
}

}  // namespace tillmark

namespace tillmark {

namespace {

// Clamps first, so pictures may overshoot 1, then rounds to nearest: 0.5 becomes 128.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Cheap repeatable value noise, so generated pictures are the same every run.
float hashNoise(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so large products and negative coordinates are fine
    // here.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 16 bits and divides by their maximum, giving 0 to 1 with both ends included.
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Smooth value noise over a grid of `cells` that wraps, so a picture made of
// it tiles without a seam.
float tileNoise(float u, float v, int cells, int seed) {
    float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The smoothstep curve has zero slope at 0 and 1, so neighbouring cells join without a visible
    // crease.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Wraps grid corners in both directions: index cells becomes 0 and -1 becomes cells - 1. The
    // right edge thus uses the same corner values as the left, which is what makes the noise tile.
    auto at = [&](int i, int j) { return hashNoise(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

using Textures::paint;

// A static inside a function is built on first use, so define works from static initialisers
// whatever order they run in.
std::map<std::string, std::function<std::shared_ptr<Texture2D>()>>& defined() {
    static std::map<std::string, std::function<std::shared_ptr<Texture2D>()>> all;
    return all;
}

// Smooth step from 0 at edge0 to 1 at edge1. The edges may be given in falling order, as the
// callers do for a peak: smooth(0.14, 0, x) is 1 at x = 0, 0.5 at 0.07 and 0 from 0.14 on. They
// must differ, since their difference is the divisor.
float smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Built-in names are tested first, so they win over a defined picture of the same name. Returns
// null for an unknown name.
std::shared_ptr<Texture2D> make(const std::string& name) {
    if (name == "white") return paint(4, [](float, float, int, int) { return Color{1, 1, 1, 1}; });
    if (name == "checker")
        return paint(64, [](float, float, int x, int y) {
            float k = ((x / 8 + y / 8) % 2) ? 1.0f : 0.55f;
            return Color{k, k, k, 1};
        });
    if (name == "grass")
        return paint(128, [](float, float, int x, int y) {
            // Dividing the coordinates by 8 repeats one noise value over an 8 pixel block, laying
            // coarse blotches under the fine grain.
            float n = 0.8f + 0.2f * hashNoise(x, y, 1) + 0.1f * hashNoise(x / 8, y / 8, 2);
            return Color{0.85f * n, n, 0.8f * n, 1};
        });
    if (name == "meadow")
        // Grass in patches of lighter and darker green, with a few dry and clover spots.
        return paint(256, [](float u, float v, int x, int y) {
            // Three scales of noise: patches of 64 pixels, patches of 16, and single pixels.
            float broad = tileNoise(u, v, 4, 11), mid = tileNoise(u, v, 16, 12), fine = hashNoise(x, y, 13);
            float n = 0.72f + 0.22f * broad + 0.12f * mid + 0.12f * fine;
            // Dryness starts where the noise passes 0.62 and reaches 0.18 at 0.85. There the red
            // factor rises from 0.82 to 1 while green and blue drop, turning the grass yellowish.
            float dry = smooth(0.62f, 0.85f, tileNoise(u, v, 8, 14)) * 0.18f;
            return Color{n * (0.82f + dry), n * (1.0f - dry * 0.2f), n * (0.7f - dry * 0.3f), 1};
        });
    if (name == "dirt")
        // A farm track along v: two pale wheel ruts on packed earth, a grassy crown between.
        return paint(128, [](float u, float v, int x, int y) {
            // Each rut peaks at its centre line, u = 0.28 or 0.72, and fades out 0.14 to either
            // side.
            float rut = std::max(smooth(0.14f, 0.0f, std::fabs(u - 0.28f)), smooth(0.14f, 0.0f, std::fabs(u - 0.72f)));
            float crown = smooth(0.1f, 0.0f, std::fabs(u - 0.5f)) * (0.5f + 0.5f * tileNoise(u, v, 8, 21));
            float edge = smooth(0.08f, 0.0f, std::min(u, 1 - u));
            float grit = 0.85f + 0.15f * hashNoise(x, y, 22) + 0.1f * (tileNoise(u, v, 16, 23) - 0.5f);
            Color earth{0.62f * grit, 0.52f * grit, 0.38f * grit, 1};
            float k = 1 + 0.18f * rut;
            Color c{earth.r * k, earth.g * k, earth.b * k, 1};
            // A blend weight of up to 0.8 towards the grass colour, so some earth shows through
            // even on the crown and at the edges.
            float green = std::max(crown, edge) * 0.8f;
            return Color{c.r + (0.4f - c.r) * green, c.g + (0.55f - c.g) * green, c.b + (0.25f - c.b) * green, 1};
        });
    if (name == "soil")
        return paint(128, [](float, float v, int x, int y) {
            // Sixteen whole waves across 128 pixels, 8 pixels each, so the furrows meet when the
            // picture repeats.
            float furrow = 0.75f + 0.25f * std::cos(v * 16 * 2 * kPi);
            float n = 0.85f + 0.15f * hashNoise(x, y, 3);
            return Color{furrow * n, furrow * n, furrow * n, 1};
        });
    if (name == "cleared")
        // Scraped soil with the odd stone and root left by the blade.
        return paint(128, [](float, float, int x, int y) {
            float n = 0.82f + 0.12f * hashNoise(x, y, 4) + 0.08f * hashNoise(x / 6, y / 6, 5);
            // Halved coordinates make the stones 2x2 pixels, and the high threshold keeps them
            // rare.
            float stone = hashNoise(x / 2, y / 2, 6) > 0.97f ? 1.35f : 1.0f;
            return Color{n * stone, n * stone, n * stone, 1};
        });
    if (name == "stubble")
        // Cut stalks in two rows across, straw between them and the soil.
        return paint(64, [](float u, float, int x, int y) {
            float row = std::fabs(std::fmod(u * 2, 1.0f) - 0.5f) * 2;  // 0 on a row, 1 between
            float stalk = hashNoise(x, y, 7) > 0.45f ? 1.0f : 0.8f;
            float k = row < 0.45f ? stalk : 0.45f + 0.1f * hashNoise(x, y, 8);
            return Color{k, k * (row < 0.45f ? 0.92f : 0.75f), k * (row < 0.45f ? 0.62f : 0.55f), 1};
        });
    if (name == "marker")
        // An arrow head pointing up, for a map's vehicle.
        return paint(32, [](float u, float v, int, int) {
            float half = 0.42f * v;  // wider towards the bottom of the picture (v grows upwards)
            // The half width shrinks from about 0.43 at the bottom to 0.06 at the top. The last
            // condition cuts a notch 0.24 wide out of the base, below v = 0.3.
            bool inside = v > 0.08f && v < 0.95f && std::fabs(u - 0.5f) < 0.46f - half && !(v < 0.3f && std::fabs(u - 0.5f) < 0.12f);
            return Color{1, 1, 1, inside ? 1.0f : 0.0f};
        });
    if (name == "circle")
        return paint(64, [](float u, float v, int, int) {
            // Distance from the middle, scaled to reach 1 at the centre of each side; the corners
            // lie beyond 1 and come out see-through.
            float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
            return Color{1, 1, 1, 1 - smooth(0.3f, 1.0f, d)};
        });
    if (name == "wheel")
        return paint(256, [](float u, float v, int, int) {
            float dx = u - 0.5f, dy = v - 0.5f;
            float d = std::sqrt(dx * dx + dy * dy) * 2;
            float a = std::atan2(dy, dx);
            bool rim = d > 0.78f && d < 0.98f;
            bool hub = d < 0.26f;
            // Three spokes: left, right and down.
            bool spoke = d < 0.8f && (std::fabs(dy) < 0.05f || (dy < 0 && std::fabs(dx) < 0.05f));
            // Fades the rim's outer edge instead of cutting it hard: at d = 0.975 alpha is 0.5.
            float alpha = (rim || hub || spoke) ? 1.0f - smooth(0.96f, 0.99f, d) : 0.0f;
            // A whole number of ripples round the rim, so none breaks where atan2 jumps from pi to
            // -pi.
            float shade = rim ? 0.25f + 0.1f * std::sin(a * 24) : 0.18f;
            return Color{shade, shade, shade + 0.02f, alpha};
        });
    if (name == "pedal")
        return paint(64, [](float u, float v, int, int) {
            bool edge = u < 0.08f || u > 0.92f || v < 0.05f || v > 0.95f;
            float ridge = 0.5f + 0.5f * std::cos(v * 10 * 2 * kPi);
            float k = edge ? 0.15f : 0.3f + 0.15f * ridge;
            return Color{k, k, k, 1};
        });
    if (auto it = defined().find(name); it != defined().end()) return it->second();
    return nullptr;
}

}  // namespace

std::shared_ptr<Texture2D> Textures::paint(int size, const std::function<Color(float, float, int, int)>& pixel) {
    auto t = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half pixel puts the sample at the pixel's centre: with size 4, u runs 0.125,
            // 0.375, 0.625, 0.875 and never touches 0 or 1.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Color c = pixel(u, v, x, y);
            t->setPixel(x, y, {byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
        }
    // Needed after the pixel writes: until then the smaller levels are still the constructor's
    // white.
    t->apply(true);
    return t;
}

bool Textures::define(const std::string& name, std::function<std::shared_ptr<Texture2D>()> make) {
    // emplace leaves an existing entry in place, so the first definition of a name stays and a
    // second gets false.
    return defined().emplace(name, std::move(make)).second;
}

std::shared_ptr<Texture2D> Textures::named(const std::string& name, std::string& error) {
    // Paint changes these textures' pixels, so each run has its own.
    struct Cache {
        std::map<std::string, std::shared_ptr<Texture2D>> byName;
    };
    auto& cache = Engine::current().state<Cache>().byName;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto t = make(name);
    // A failure is not cached, so a name defined later can still be found. The error text is
    // written only here and left untouched on success.
    if (!t) {
        error = "no texture \"" + name + "\"";
        return nullptr;
    }
    t->setName(name);
    // Later calls in this run get this same object, so one caller's pixel changes are seen by the
    // others.
    cache[name] = t;
    return t;
}

}  // namespace tillmark
