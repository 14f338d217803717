#pragma once
// UI components as scene data: an active flag (the object's), text, images,
// buttons with their bindings, sliders, input fields. Layout is a rectangle in
// pixels of the 1280x720 reference canvas, relative to the parent widget.
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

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

    template <class T>
    static void describeRect(ClassBuilder<T>& c) {
        c.field("anchor", &Widget::anchor).field("position", &Widget::position).field("size", &Widget::size);
    }
};

class Text : public Widget {
public:
    std::string text;
    float fontSize = 24;
    Color color{0, 0, 0, 1};
    std::string alignment = "left";  // left, center, right
    static void describe(ClassBuilder<Text>& c);
};

class Image : public Widget {
public:
    Color color{1, 1, 1, 1};
    float fillAmount = 1;
    bool raycastTarget = true;  // catches the pointer
    static void describe(ClassBuilder<Image>& c);
};

class Button : public Widget, public PointerHandler {
public:
    bool interactable = true;  // the pressable flag
    std::vector<MethodBinding> onClick;
    bool pressed = false;      // held down right now (drawn pressed)
    // Presses the button as a player would: only when it is shown and pressable.
    bool click();
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent& e) override;
    static void describe(ClassBuilder<Button>& c);
};

class Slider : public Widget {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    void setValue(float v);
    static void describe(ClassBuilder<Slider>& c);
};

class InputField : public Widget {
public:
    std::string text;
    int characterLimit = 0;  // 0 = no limit
    void setText(const std::string& t);
    static void describe(ClassBuilder<InputField>& c);
};

// Runtime pointer callbacks on an object (scripts add their entries in code).
class EventTrigger : public Component, public PointerHandler {
public:
    enum class Type { PointerDown, Drag, PointerUp };
    struct Entry {
        Type type;
        std::function<void(const PointerEvent&)> callback;
    };
    std::vector<Entry> entries;
    void onPointerDown(const PointerEvent& e) override { fire(Type::PointerDown, e); }
    void onDrag(const PointerEvent& e) override { fire(Type::Drag, e); }
    void onPointerUp(const PointerEvent& e) override { fire(Type::PointerUp, e); }

private:
    void fire(Type t, const PointerEvent& e);
};

template <>
struct FieldTraits<Vec2> {
    static constexpr const char* name = "Vec2";
    static bool load(Vec2& f, const Json& j, RefResolver&, std::string& e);
    static Value get(const Vec2& f) { return Value::vector({f.x, f.y, 0}); }
    static bool set(Vec2& f, const Value& v, std::string& e);
};

}  // namespace tillmark
