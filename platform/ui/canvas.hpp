#pragma once
// The screen-space canvas: widgets are laid out in pixels of a 1280x720
// reference (origin top-left, y down) and scaled uniformly to the screen,
// centred. Screen points have their origin bottom-left with y up.
#include <array>

#include "platform/engine/engine.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

struct ScreenRect {
    Vec2 min{}, max{};  // screen pixels
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
};

namespace Canvas {
constexpr float kReferenceWidth = 1280;
constexpr float kReferenceHeight = 720;

float scale();  // screen pixels per reference pixel
Vec2 toScreen(Vec2 canvasPoint);
// Rectangle in reference pixels (top-left origin). An object without a widget
// spans its parent's rectangle; the root is the whole canvas.
void canvasRect(const GameObject& o, Vec2& topLeft, Vec2& size);
ScreenRect screenRect(const GameObject& o);
// Corners on screen: bottom-left, top-left, top-right, bottom-right, turned by
// the object's local Z rotation about the rectangle's centre.
std::array<Vec2, 4> worldCorners(const GameObject& o);
// The topmost widget under a screen point that catches the pointer, or null.
GameObject* hitTest(const Engine& engine, Vec2 screenPoint);
// What a press there reaches: the hit widget or the nearest of its parents
// that handles the pointer (a button under its own label or icon), or null.
GameObject* pointerTarget(const Engine& engine, Vec2 screenPoint);
}  // namespace Canvas

// Delivers the frame's pointer changes to the widgets under them: press on the
// topmost target, drags and the lift to whatever was pressed. A press
// anywhere else takes the keyboard from the focused text field; typed text
// goes to the field that has it. The button under the mouse, once the mouse
// has moved and while no press is held, is the hovered one. Starts each
// frame's immediate drawing afresh.
class UiSystem : public EngineModule {
public:
    explicit UiSystem(Engine& engine) : engine_(engine) {}
    void processInput() override;
    void beginGui() override;
    void sceneUnloading() override {
        pressed_.clear();
        hovered_ = nullptr;
    }

private:
    void updateHover();

    Engine& engine_;
    std::vector<std::pair<int, Handle<GameObject>>> pressed_;  // finger -> pressed object
    Handle<Button> hovered_;
    bool mouseSeen_ = false;
    Vec2 lastMouse_{};
};

}  // namespace tillmark
