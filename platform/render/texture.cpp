#include "platform/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/engine/engine.hpp"

namespace tillmark {

Texture2D::Texture2D(int width, int height, bool mipChain) : width_(std::max(1, width)), height_(std::max(1, height)) {
    int w = width_, h = height_;
    for (;;) {
        levels_.emplace_back(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Color32{255, 255, 255, 255});
        if (!mipChain || (w == 1 && h == 1)) break;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

int Texture2D::width(int mip) const { return std::max(1, width_ >> mip); }
int Texture2D::height(int mip) const { return std::max(1, height_ >> mip); }

std::vector<Color32> Texture2D::getPixels32(int mip) const { return levels_.at(static_cast<std::size_t>(mip)); }

void Texture2D::setPixels32(const std::vector<Color32>& pixels, int mip) {
    auto& level = levels_.at(static_cast<std::size_t>(mip));
    if (pixels.size() == level.size()) level = pixels;
}

Color32 Texture2D::getPixel(int x, int y, int mip) const {
    int w = width(mip), h = height(mip);
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return levels_.at(static_cast<std::size_t>(mip))[static_cast<std::size_t>(y * w + x)];
}

void Texture2D::setPixel(int x, int y, Color32 c, int mip) {
    int w = width(mip), h = height(mip);
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    levels_.at(static_cast<std::size_t>(mip))[static_cast<std::size_t>(y * w + x)] = c;
}

void Texture2D::fill(Color32 c) {
    for (auto& level : levels_) std::fill(level.begin(), level.end(), c);
}

void Texture2D::apply(bool updateMipmaps) {
    if (updateMipmaps) {
        for (std::size_t m = 1; m < levels_.size(); ++m) {
            int w = width(static_cast<int>(m)), h = height(static_cast<int>(m));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sum[4] = {0, 0, 0, 0};
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            Color32 p = getPixel(2 * x + dx, 2 * y + dy, static_cast<int>(m) - 1);
                            sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, sum[3] += p.a;
                        }
                    levels_[m][static_cast<std::size_t>(y * w + x)] = {
                        static_cast<std::uint8_t>(sum[0] / 4), static_cast<std::uint8_t>(sum[1] / 4),
                        static_cast<std::uint8_t>(sum[2] / 4), static_cast<std::uint8_t>(sum[3] / 4)};
                }
        }
    }
    ++version_;
}

}  // namespace tillmark

namespace tillmark {

namespace {

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Cheap repeatable value noise, so generated pictures are the same every run.
float hashNoise(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

template <class F>
std::shared_ptr<Texture2D> paint(int size, F&& pixel) {
    auto t = std::make_shared<Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Color c = pixel(u, v, x, y);
            t->setPixel(x, y, {byte(c.r), byte(c.g), byte(c.b), byte(c.a)});
        }
    t->apply(true);
    return t;
}

float smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

std::shared_ptr<Texture2D> make(const std::string& name) {
    if (name == "white") return paint(4, [](float, float, int, int) { return Color{1, 1, 1, 1}; });
    if (name == "checker")
        return paint(64, [](float, float, int x, int y) {
            float k = ((x / 8 + y / 8) % 2) ? 1.0f : 0.55f;
            return Color{k, k, k, 1};
        });
    if (name == "grass")
        return paint(128, [](float, float, int x, int y) {
            float n = 0.8f + 0.2f * hashNoise(x, y, 1) + 0.1f * hashNoise(x / 8, y / 8, 2);
            return Color{0.85f * n, n, 0.8f * n, 1};
        });
    if (name == "soil")
        return paint(128, [](float, float v, int x, int y) {
            float furrow = 0.75f + 0.25f * std::cos(v * 16 * 2 * kPi);
            float n = 0.85f + 0.15f * hashNoise(x, y, 3);
            return Color{furrow * n, furrow * n, furrow * n, 1};
        });
    if (name == "cleared")
        // Scraped soil with the odd stone and root left by the blade.
        return paint(128, [](float, float, int x, int y) {
            float n = 0.82f + 0.12f * hashNoise(x, y, 4) + 0.08f * hashNoise(x / 6, y / 6, 5);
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
            bool inside = v > 0.08f && v < 0.95f && std::fabs(u - 0.5f) < 0.46f - half && !(v < 0.3f && std::fabs(u - 0.5f) < 0.12f);
            return Color{1, 1, 1, inside ? 1.0f : 0.0f};
        });
    if (name == "circle")
        return paint(64, [](float u, float v, int, int) {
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
            float alpha = (rim || hub || spoke) ? 1.0f - smooth(0.96f, 0.99f, d) : 0.0f;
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
    return nullptr;
}

}  // namespace

std::shared_ptr<Texture2D> Textures::named(const std::string& name, std::string& error) {
    // Paint changes these textures' pixels, so each run has its own.
    struct Cache {
        std::map<std::string, std::shared_ptr<Texture2D>> byName;
    };
    auto& cache = Engine::current().state<Cache>().byName;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto t = make(name);
    if (!t) {
        error = "no texture \"" + name + "\"";
        return nullptr;
    }
    cache[name] = t;
    return t;
}

}  // namespace tillmark
