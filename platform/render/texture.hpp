#pragma once
// 2D textures with their pixels on the CPU and a chain of mip levels. Scripts
// read and write pixels; `apply` bumps the version so the renderer uploads the
// texture again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"

namespace tillmark {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(Color32, Color32) = default;
};

class Texture2D {
public:
    // With `mipChain`, levels halve down to 1x1.
    Texture2D(int width, int height, bool mipChain = true);

    // The name of a picture drawn in code ("grass", ...); "" for other textures.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    int width() const { return width_; }
    int height() const { return height_; }
    int mipmapCount() const { return static_cast<int>(levels_.size()); }
    int width(int mip) const;
    int height(int mip) const;

    std::vector<Color32> getPixels32(int mip = 0) const;
    // Precondition: the size matches the level.
    void setPixels32(const std::vector<Color32>& pixels, int mip = 0);
    Color32 getPixel(int x, int y, int mip = 0) const;  // clamped to the level
    void setPixel(int x, int y, Color32 c, int mip = 0);  // outside the level: ignored
    void fill(Color32 c);
    // Rebuilds levels 1.. from level 0 when asked, then marks the texture changed.
    void apply(bool updateMipmaps = false);
    std::uint64_t version() const { return version_; }

    // A picture that changes as the game runs and is painted only when read:
    // `repaintLater` bumps the version and `painter` paints the pixels before
    // the next read, so it costs nothing where nothing draws it (headless).
    // A painter writes pixels (setPixels32, setPixel); it does not apply.
    void setPainter(std::function<void(Texture2D&)> painter) { painter_ = std::move(painter); }
    void repaintLater() {
        stale_ = true;
        ++version_;
    }

private:
    void settle() const;

    std::string name_;
    int width_, height_;
    std::vector<std::vector<Color32>> levels_;
    std::uint64_t version_ = 1;
    std::function<void(Texture2D&)> painter_;
    mutable bool stale_ = false;
};

// Pictures drawn in code, shared by name: "white", "checker", "grass", "meadow"
// (grass in patches, tiling), "dirt" (a farm track along v), "soil" (furrows),
// "cleared" (scraped soil), "stubble" (rows of cut stalks), "circle" (a soft
// disc), "wheel" (a steering wheel), "pedal", "marker" (an arrow head), and
// those other modules define (the menu's icons, the garage's paints and decals).
namespace Textures {
std::shared_ptr<Texture2D> named(const std::string& name, std::string& error);
// A square picture of `size` pixels, each from its centre (u, v in 0..1, v up)
// and its pixel coordinates, with its mip levels built.
std::shared_ptr<Texture2D> paint(int size, const std::function<Color(float u, float v, int x, int y)>& pixel);
// Adds a picture under a name, drawn on first use in each run. Call from a
// static initialiser beside the drawing code; false when the name is taken.
bool define(const std::string& name, std::function<std::shared_ptr<Texture2D>()> make);
}  // namespace Textures

}  // namespace tillmark
