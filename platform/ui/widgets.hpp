#pragma once
// UI components as scene data: an active flag (the object's), text, images,
// buttons with their bindings, sliders, input fields. Layout is a rectangle in
// pixels of the 1280x720 reference canvas, relative to the parent widget.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/material.hpp"

namespace tillmark {

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{};  // screen pixels, origin bottom-left
    Vec2 delta{};
};

// Components that hear the pointer when it presses, drags or lifts on their object.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
};

// The rectangle is turned about its centre by the object's local Z rotation.
class Widget : public Component {
public:
    Vec2 anchor{0, 0};   // point of the parent rect (0..1) the rect hangs from
    Vec2 position{0, 0};  // offset of the rect's top-left corner from the anchor
    Vec2 size{100, 30};
    // Covers the whole screen whatever its shape (backdrops, dimmers), where the
    // reference canvas only fills it at 16:9.
    bool fullScreen = false;

    // Widgets are listed for the hit test from their first activation until
    // they are destroyed.
    void awake() override;
    void onDestroy() override;

    template <class T>
    static void describeRect(ClassBuilder<T>& c) {
        c.field("anchor", &Widget::anchor).field("position", &Widget::position).field("size", &Widget::size);
        c.field("fullScreen", &Widget::fullScreen);
    }
};

// Text from the top of its rectangle, broken at "\n" and wrapped at the
// rectangle's width. The font size is in reference pixels.
class Text : public Widget {
public:
    std::string text;
    float fontSize = 24;
    Color color{0, 0, 0, 1};
    std::string alignment = "left";  // left, center, right; "middle ..." centres the lines vertically
    bool bold = false;
    Color shadowColor{0, 0, 0, 0};  // a drop shadow under the letters; none while transparent
    static void describe(ClassBuilder<Text>& c);
};

class Image : public Widget {
public:
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture2D> texture;  // none: a plain colour
    // How much of the picture shows: from the left ("horizontal"), from the
    // bottom ("vertical") or clockwise from the top ("radial").
    float fillAmount = 1;
    std::string fillMethod = "horizontal";
    bool raycastTarget = true;  // catches the pointer
    float cornerRadius = 0;      // reference pixels; rounded pictures and buttons
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;      // reference pixels
    static void describe(ClassBuilder<Image>& c);
};

class Button : public Widget, public PointerHandler {
public:
    bool interactable = true;  // the pressable flag
    std::vector<MethodBinding> onClick;
    bool pressed = false;      // held down right now (drawn pressed)
    bool hovered = false;      // the mouse is over it (drawn lighter)
    // Presses the button as a player would: only when it is shown, pressable
    // and not covered by another widget that catches the pointer.
    bool click();
    bool reachable() const;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent& e) override;
    static void describe(ClassBuilder<Button>& c);
};

// A horizontal slider: pressing or dragging sets the value under the pointer.
class Slider : public Widget, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    Color fillColor{0.95f, 0.75f, 0.2f, 1};
    // Called with the new value (a float argument) whenever it changes.
    std::vector<MethodBinding> onValueChanged;
    void setValue(float v);
    // 0..1 along the slider for the current value.
    float normalizedValue() const;
    void onPointerDown(const PointerEvent& e) override { follow(e); }
    void onDrag(const PointerEvent& e) override { follow(e); }
    static void describe(ClassBuilder<Slider>& c);

private:
    void follow(const PointerEvent& e);
};

// A one-line text box. A press gives it the keyboard; typed text goes in up
// to `characterLimit` characters (not bytes), backspace takes the last one
// out, and Return ends the editing.
class InputField : public Widget, public PointerHandler {
public:
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0 = no limit
    bool interactable = true;
    std::vector<MethodBinding> onEndEdit;
    void setText(const std::string& t);
    // Applies typed text as the keyboard delivers it ("\b" backspace, "\n" Return).
    void type(const std::string& typed);
    bool isFocused() const { return focused_; }
    void setFocused(bool on);
    void onPointerDown(const PointerEvent&) override { setFocused(interactable); }
    void onDisable() override { setFocused(false); }
    // The field that has the keyboard, if any.
    static InputField* focusedField();
    static void describe(ClassBuilder<InputField>& c);

private:
    bool focused_ = false;
};

// Number of characters (UTF-8 code points) in a string.
std::size_t utf8Length(const std::string& s);

// Runtime pointer callbacks on an object (scripts add their entries in code).
class EventTrigger : public Component, public PointerHandler {
public:
    enum class Type { PointerDown, Drag, PointerUp };
    struct Entry {
        Type type;
        std::function<void(const PointerEvent&)> callback;
    };
    // A deque: a callback may add entries while it runs without moving itself.
    std::deque<Entry> entries;
    void onPointerDown(const PointerEvent& e) override { fire(Type::PointerDown, e); }
    void onDrag(const PointerEvent& e) override { fire(Type::Drag, e); }
    void onPointerUp(const PointerEvent& e) override { fire(Type::PointerUp, e); }

private:
    void fire(Type t, const PointerEvent& e);
};

}  // namespace tillmark
