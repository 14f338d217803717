#include "platform/ui/widgets.hpp"

#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace tillmark {

bool FieldTraits<Vec2>::load(Vec2& f, const Json& j, RefResolver&, std::string& e) {
    if (!j.isArray() || j.size() != 2 || !j[0].isNumber() || !j[1].isNumber()) {
        e = "expected [x, y]";
        return false;
    }
    f = {static_cast<float>(j[0].asNumber()), static_cast<float>(j[1].asNumber())};
    return true;
}

bool FieldTraits<Vec2>::set(Vec2& f, const Value& v, std::string& e) {
    if (v.kind != Value::Kind::Vec3) {
        e = "expected a vector";
        return false;
    }
    f = {v.v.x, v.v.y};
    return true;
}

void Text::describe(ClassBuilder<Text>& c) {
    describeRect(c);
    c.field("text", &Text::text).field("fontSize", &Text::fontSize).field("color", &Text::color);
    c.field("alignment", &Text::alignment);
}

void Image::describe(ClassBuilder<Image>& c) {
    describeRect(c);
    c.field("color", &Image::color).field("fillAmount", &Image::fillAmount);
    c.field("raycastTarget", &Image::raycastTarget);
}

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Copy: a handler may load a scene or change this button's bindings.
    std::vector<MethodBinding> calls = onClick;
    for (const MethodBinding& b : calls) b.invoke();
    return true;
}

void Button::onPointerDown(const PointerEvent&) { pressed = interactable; }

void Button::onPointerUp(const PointerEvent& e) {
    bool wasPressed = pressed;
    pressed = false;
    // A press counts when the finger lifts over the button it went down on.
    if (wasPressed && Canvas::screenRect(gameObject()).contains(e.position)) click();
}

void EventTrigger::fire(Type t, const PointerEvent& e) {
    // Copy: a callback may add entries.
    std::vector<Entry> list = entries;
    for (const Entry& en : list)
        if (en.type == t && en.callback) en.callback(e);
}

void Button::describe(ClassBuilder<Button>& c) {
    describeRect(c);
    c.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

void Slider::setValue(float v) {
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    value = wholeNumbers ? std::round(v) : v;
}

void Slider::describe(ClassBuilder<Slider>& c) {
    describeRect(c);
    c.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue).field("value", &Slider::value);
    c.field("wholeNumbers", &Slider::wholeNumbers);
}

void InputField::setText(const std::string& t) {
    text = characterLimit > 0 && static_cast<int>(t.size()) > characterLimit
               ? t.substr(0, static_cast<std::size_t>(characterLimit))
               : t;
}

void InputField::describe(ClassBuilder<InputField>& c) {
    describeRect(c);
    c.field("text", &InputField::text).field("characterLimit", &InputField::characterLimit);
}

TILLMARK_REGISTER(Text);
TILLMARK_REGISTER(Image);
TILLMARK_REGISTER(Button);
TILLMARK_REGISTER(Slider);
TILLMARK_REGISTER(InputField);
TILLMARK_REGISTER(EventTrigger);

}  // namespace tillmark
