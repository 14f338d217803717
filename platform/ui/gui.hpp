#pragma once
// Immediate drawing over the scene, for scripts' onGui: pictures and labels
// placed each frame in screen pixels with the origin at the top-left corner
// (the immediate-mode convention, unlike Screen points). Layout areas stack
// labels one under the other. What is asked for in a frame is kept as a list
// of commands; the window draws them, and headless runs only record them.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/render/texture.hpp"

namespace tillmark {

struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct GuiStyle {
    float fontSize = 14;  // pixels
    Color textColor{1, 1, 1, 1};
    // "upper left", "upper center", "middle center", "lower right", ...
    std::string alignment = "upper left";
    bool wordWrap = false;
};

struct GuiCommand {
    enum class Kind { Texture, Label } kind;
    GuiRect rect;
    std::shared_ptr<Texture2D> texture;
    Color color{1, 1, 1, 1};
    std::string text;
    GuiStyle style;
};

namespace Gui {
void drawTexture(GuiRect rect, std::shared_ptr<Texture2D> texture, Color tint = {1, 1, 1, 1});
void label(GuiRect rect, const std::string& text, const GuiStyle& style = {});
// Labels between these two stack from the area's top, each as tall as its lines.
void beginArea(GuiRect rect);
void endArea();
void layoutLabel(const std::string& text, const GuiStyle& style = {});
// Labels between these two stand side by side in one row of the area, sharing
// its width equally; the row is as tall as its tallest label. Rows do not nest.
void beginHorizontal();
void endHorizontal();
const std::vector<GuiCommand>& commands();
void beginFrame();  // forgets the last frame's commands
}  // namespace Gui

}  // namespace tillmark
