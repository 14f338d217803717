#include "platform/render/texture.hpp"

#include <algorithm>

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
