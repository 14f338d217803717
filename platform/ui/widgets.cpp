/*
 * Turns pointer events and typed text into state changes and bound calls on the UI components, and
 * lists their fields for the class registry. A button arms on the press and runs its bindings on
 * the lift, a slider maps the pointer's x to a value, and a text box takes the keyboard. Canvas
 * supplies the screen rectangles and the hit test. The focused box is recorded in the current
 * engine's state, and setFocused keeps that record and the boxes' own flags in step.
 */
#include "platform/ui/widgets.hpp"

#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace tillmark {

void Text::describe(ClassBuilder<Text>& c) {
    describeRect(c);
    c.field("text", &Text::text).field("fontSize", &Text::fontSize).field("color", &Text::color);
    c.field("alignment", &Text::alignment).field("bold", &Text::bold).field("shadowColor", &Text::shadowColor);
}

void Image::describe(ClassBuilder<Image>& c) {
    describeRect(c);
    c.field("color", &Image::color).field("texture", &Image::texture).field("fillAmount", &Image::fillAmount);
    c.field("fillMethod", &Image::fillMethod).field("raycastTarget", &Image::raycastTarget);
    c.field("cornerRadius", &Image::cornerRadius).field("outlineColor", &Image::outlineColor);
    c.field("outlineWidth", &Image::outlineWidth);
}

bool Button::reachable() const {
    // A finger at the button's centre lands on it, not on a panel or lock over it.
    ScreenRect r = Canvas::screenRect(gameObject());
    // Any other object at the centre, or none, makes click() refuse.
    return Canvas::pointerTarget(gameObject().engine(), r.center()) == &gameObject();
}

bool Button::click() {
    if (!interactable || !isActiveAndEnabled() || !reachable()) return false;
    // Copy: a handler may load a scene or change this button's bindings.
    std::vector<MethodBinding> calls = onClick;
    for (const MethodBinding& b : calls) b.invoke();
    return true;
}

// Enabling the button during a hold does not arm it; disabling it then is caught by click().
void Button::onPointerDown(const PointerEvent&) { pressed = interactable; }

void Button::onPointerUp(const PointerEvent& e) {
    bool wasPressed = pressed;
    // Cleared before click(), so handlers see the button up, and also when the lift misses the
    // rectangle.
    pressed = false;
    // A press counts when the finger lifts over the button it went down on.
    if (wasPressed && Canvas::screenRect(gameObject()).contains(e.position)) click();
}

void EventTrigger::fire(Type t, const PointerEvent& e) {
    // Entries added by a callback hear the next event, not this one.
    const std::size_t count = entries.size();
    // Adding to a deque invalidates iterators but not references to elements, hence the index and
    // the reference. Callbacks must not remove entries, as the count is fixed.
    for (std::size_t i = 0; i < count; ++i)
        if (const Entry& en = entries[i]; en.type == t && en.callback) en.callback(e);
}

void Button::describe(ClassBuilder<Button>& c) {
    describeRect(c);
    c.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

void Slider::setValue(float v) {
    // std::clamp needs its bounds in order, and a slider may run backwards, say from 10 to 0.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    // An unchanged value calls nobody, so a handler may set the same value again without endless
    // recursion.
    if (v == value) return;
    value = v;
    // Copy: a handler may change the bindings.
    std::vector<MethodBinding> calls = onValueChanged;
    for (MethodBinding& b : calls) {
        // Other kinds keep their configured argument. Reading the member means that after a
        // handler moves the slider, later handlers get the newest value.
        if (b.arg.kind == ArgKind::Float) b.arg.f = value;
        b.invoke();
    }
}

float Slider::normalizedValue() const {
    // Reversed bounds work too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return maxValue == minValue ? 0.0f : std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::follow(const PointerEvent& e) {
    if (!interactable) return;
    ScreenRect r = Canvas::screenRect(gameObject());
    float w = r.max.x - r.min.x;
    // With a rectangle from x 100 to 300, a pointer at 150 gives 0.25, which is 2 on a 0 to 8
    // slider.
    float k = w > 0 ? std::clamp((e.position.x - r.min.x) / w, 0.0f, 1.0f) : 0.0f;
    setValue(minValue + (maxValue - minValue) * k);
}

void Slider::describe(ClassBuilder<Slider>& c) {
    describeRect(c);
    c.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue).field("value", &Slider::value);
    c.field("wholeNumbers", &Slider::wholeNumbers).field("interactable", &Slider::interactable);
    c.field("fillColor", &Slider::fillColor).field("onValueChanged", &Slider::onValueChanged);
}

namespace {
// UTF-8 bytes of the form 10xxxxxx continue a character; its first byte never looks like this.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
struct Focus {
    Handle<InputField> field;
};
Handle<InputField>& focused() { return Engine::current().state<Focus>().field; }
}  // namespace

std::size_t utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += !continuation(c);
    return n;
}

void InputField::setText(const std::string& t) {
    if (characterLimit <= 0 || utf8Length(t) <= static_cast<std::size_t>(characterLimit)) {
        text = t;
        return;
    }
    // Cut at a character boundary, never inside one.
    std::size_t chars = 0, i = 0;
    for (; i < t.size(); ++i) {
        if (continuation(static_cast<unsigned char>(t[i]))) continue;
        // Stops at the first byte past the limit: with a limit of 2, "aéb" is cut at byte 3,
        // keeping both bytes of "é".
        if (chars == static_cast<std::size_t>(characterLimit)) break;
        ++chars;
    }
    text = t.substr(0, i);
}

void InputField::type(const std::string& typed) {
    for (std::size_t i = 0; i < typed.size();) {
        char c = typed[i];
        if (c == '\b') {
            while (!text.empty() && continuation(static_cast<unsigned char>(text.back()))) text.pop_back();
            if (!text.empty()) text.pop_back();
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r') {
            // Focus goes first, so a handler that focuses a box is not undone. Input after the
            // Return is dropped.
            setFocused(false);
            std::vector<MethodBinding> calls = onEndEdit;
            for (MethodBinding& b : calls) {
                if (b.arg.kind == ArgKind::String) b.arg.s = text;
                b.invoke();
            }
            return;
        }
        std::size_t j = i + 1;
        while (j < typed.size() && continuation(static_cast<unsigned char>(typed[j]))) ++j;
        // Unsigned, or bytes from 0x80 up could compare as negative and be dropped as control
        // characters. A full box only skips the character, so a later backspace in the same input
        // makes room.
        if (static_cast<unsigned char>(c) >= 0x20 &&
            (characterLimit <= 0 || utf8Length(text) < static_cast<std::size_t>(characterLimit)))
            text += typed.substr(i, j - i);
        i = j;
    }
}

void InputField::setFocused(bool on) {
    if (on == focused_) return;
    if (on) {
        // Clears the flag directly; the other box's onEndEdit does not run.
        if (InputField* other = focused().get(); other && other != this) other->focused_ = false;
        focused() = this;
    } else if (focused().get() == this) {
        focused() = nullptr;
    }
    focused_ = on;
}

InputField* InputField::focusedField() { return focused().get(); }

void InputField::describe(ClassBuilder<InputField>& c) {
    describeRect(c);
    c.field("text", &InputField::text).field("placeholder", &InputField::placeholder);
    c.field("characterLimit", &InputField::characterLimit).field("interactable", &InputField::interactable);
    c.field("onEndEdit", &InputField::onEndEdit);
}

TILLMARK_REGISTER(Text);
TILLMARK_REGISTER(Image);
TILLMARK_REGISTER(Button);
TILLMARK_REGISTER(Slider);
TILLMARK_REGISTER(InputField);
TILLMARK_REGISTER(EventTrigger);

}  // namespace tillmark
