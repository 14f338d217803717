#pragma once
// Draws the screen-space canvas and the frame's immediate drawing with Dear
// ImGui, over the scene, in the window's OpenGL context. Only the windowed
// game makes one; headless runs lay the same widgets out without drawing.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/render/texture.hpp"

struct ImGuiContext;
struct ImFont;
struct ImDrawList;

namespace tillmark {

class GameObject;
class Image;
class Button;

class UiPainter {
public:
    // Gives the OpenGL name of a texture (uploading it when needed).
    using TextureLookup = std::function<unsigned(const std::shared_ptr<Texture2D>&)>;

    UiPainter() = default;
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Needs the window's current OpenGL 3.3 context. Without the font file
    // the painter falls back to ImGui's own small font; without the bold face
    // bold labels use the regular one.
    bool init(const std::string& fontPath, std::string& error);
    // Draws into the bound framebuffer of `width` x `height` pixels.
    void paint(const Engine& engine, int width, int height, float dt, const TextureLookup& textures);
    int drawCalls() const { return drawCalls_; }

    static std::string defaultFontPath();
    static std::string boldFontPath(const std::string& regular);

private:
    // Where a picture's texels come from: uv(u, v), v up, in `texture`.
    struct Source {
        void* texture;
        float u0, v0, u1, v1;
        float uvX(float u) const { return u0 + u * (u1 - u0); }
        float uvY(float v) const { return v0 + v * (v1 - v0); }
    };
    // A menu picture packed into the font atlas at its full size and at half.
    struct Packed {
        int rect[2];
        int size[2];
        Source source[2];
    };
    void packPictures();
    void placePackedPictures();
    Source sourceOf(const std::shared_ptr<Texture2D>& texture, float drawnPixels) const;

    void paintObject(GameObject& o);
    void paintImage(GameObject& o);
    void paintText(GameObject& o);
    void paintSlider(GameObject& o);
    void paintInputField(GameObject& o);
    void paintCommands();
    void paintRounded(GameObject& o, const Image& img, Color tint, const Button* button);
    void drawText(const std::string& text, float size, float x, float y, float width, float height,
                  const std::string& alignment, bool wrap, unsigned colour, bool bold = false);
    ImFont* fontFor(float pixels, bool bold) const;

    static constexpr int kSizes = 5;
    ImGuiContext* context_ = nullptr;
    ImFont* fonts_[2][kSizes] = {};  // regular, bold
    float fontSizes_[kSizes] = {};
    int fontCount_ = 0;
    bool backend_ = false;
    ImDrawList* list_ = nullptr;
    const TextureLookup* textures_ = nullptr;
    float height_ = 0;
    int drawCalls_ = 0;
    std::map<const Texture2D*, Packed> packed_;
};

}  // namespace tillmark
