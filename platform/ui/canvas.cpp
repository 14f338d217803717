#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/screen.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/gui.hpp"

namespace tillmark {

namespace {
Vec2 offset() {
    float s = Canvas::scale();
    return {(static_cast<float>(Screen::width()) - Canvas::kReferenceWidth * s) * 0.5f,
            (static_cast<float>(Screen::height()) - Canvas::kReferenceHeight * s) * 0.5f};
}

const Widget* widgetOf(const GameObject& o) { return o.getComponent<Widget>(); }

bool catchesPointer(const GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get())) {
            if (img->raycastTarget) return true;
        } else if (dynamic_cast<const PointerHandler*>(c.get())) {
            return true;
        }
    }
    return false;
}

bool handlesPointer(const GameObject& o) {
    for (auto& c : o.components())
        if (c->enabled() && dynamic_cast<const PointerHandler*>(c.get())) return true;
    return false;
}

template <class F>
void forHandlers(GameObject& o, F&& f) {
    for (auto& c : o.components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) f(*h);
}

// The widgets of a run in their objects' creation order, which is the order
// they draw in: the hit test walks these instead of every object of the
// scene. A destroyed widget leaves a hole (its serial stays, so the list stays
// sorted) and holes close up once they are half the list, so an unload stays
// linear.
class WidgetIndex {
public:
    static WidgetIndex& of(const Engine& engine) { return const_cast<Engine&>(engine).state<WidgetIndex>(); }

    void add(Widget& w) {
        const std::uint64_t serial = w.gameObject().serial();
        auto at = std::upper_bound(entries_.begin(), entries_.end(), serial,
                                   [](std::uint64_t s, const Entry& e) { return s < e.serial; });
        entries_.insert(at, {serial, &w});
    }
    void remove(Widget& w) {
        const std::uint64_t serial = w.gameObject().serial();
        auto at = std::lower_bound(entries_.begin(), entries_.end(), serial,
                                   [](const Entry& e, std::uint64_t s) { return e.serial < s; });
        for (; at != entries_.end() && at->serial == serial; ++at)
            if (at->widget == &w) {
                at->widget = nullptr;
                if (++holes_ * 2 > entries_.size()) {
                    std::erase_if(entries_, [](const Entry& e) { return !e.widget; });
                    holes_ = 0;
                }
                return;
            }
    }
    // Calls f(GameObject&) for each object holding a widget, topmost first,
    // until f returns true.
    template <class F>
    GameObject* findFromTop(F&& f) const {
        const GameObject* last = nullptr;
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (!it->widget) continue;
            GameObject& o = it->widget->gameObject();
            if (&o == last) continue;  // an object with two widgets is one candidate
            last = &o;
            if (f(o)) return &o;
        }
        return nullptr;
    }

private:
    struct Entry {
        std::uint64_t serial;
        Widget* widget;
    };
    std::vector<Entry> entries_;
    std::size_t holes_ = 0;
};
}  // namespace

void Widget::awake() { WidgetIndex::of(gameObject().engine()).add(*this); }
void Widget::onDestroy() { WidgetIndex::of(gameObject().engine()).remove(*this); }

float Canvas::scale() {
    return std::min(static_cast<float>(Screen::width()) / kReferenceWidth,
                    static_cast<float>(Screen::height()) / kReferenceHeight);
}

Vec2 Canvas::toScreen(Vec2 c) {
    Vec2 o = offset();
    float s = scale();
    return {o.x + c.x * s, static_cast<float>(Screen::height()) - (o.y + c.y * s)};
}

void Canvas::canvasRect(const GameObject& o, Vec2& topLeft, Vec2& size) {
    Vec2 ptl{0, 0}, psize{kReferenceWidth, kReferenceHeight};
    if (o.parent()) canvasRect(*o.parent(), ptl, psize);
    const Widget* w = widgetOf(o);
    if (w && w->fullScreen) {
        float s = scale();
        Vec2 off = offset();
        topLeft = {-off.x / s, -off.y / s};
        size = {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
        return;
    }
    if (!w) {
        topLeft = ptl;
        size = psize;
        return;
    }
    topLeft = {ptl.x + w->anchor.x * psize.x + w->position.x, ptl.y + w->anchor.y * psize.y + w->position.y};
    size = w->size;
}

ScreenRect Canvas::screenRect(const GameObject& o) {
    Vec2 tl, size;
    canvasRect(o, tl, size);
    Vec2 a = toScreen(tl), b = toScreen(tl + size);
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

std::array<Vec2, 4> Canvas::worldCorners(const GameObject& o) {
    ScreenRect r = screenRect(o);
    Vec2 c = r.center();
    std::array<Vec2, 4> pts = {Vec2{r.min.x, r.min.y}, Vec2{r.min.x, r.max.y}, Vec2{r.max.x, r.max.y},
                               Vec2{r.max.x, r.min.y}};
    float deg = o.transform().localEulerAngles().z;
    if (deg != 0) {
        float a = deg * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
        for (Vec2& p : pts) {
            Vec2 d = p - c;
            p = {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
        }
    }
    return pts;
}

GameObject* Canvas::hitTest(const Engine& engine, Vec2 p) {
    // Later objects draw on top, so the last hit in build order wins.
    return WidgetIndex::of(engine).findFromTop([&](const GameObject& o) {
        return o.activeInHierarchy() && !o.pendingDestroy() && catchesPointer(o) && screenRect(o).contains(p);
    });
}

GameObject* Canvas::pointerTarget(const Engine& engine, Vec2 p) {
    GameObject* hit = hitTest(engine, p);
    while (hit && !handlesPointer(*hit)) hit = hit->parent();
    return hit;
}

void UiSystem::processInput() {
    Input::beginFrame();
    // A full-screen advert over the game takes the pointer: nothing under it hears a press.
    const std::vector<PointerChange> none;
    for (const PointerChange& ch : Input::heldByOverlay() ? none : Input::pointerChanges()) {
        PointerEvent e{ch.fingerId, ch.position, ch.delta};
        auto slot = std::find_if(pressed_.begin(), pressed_.end(), [&](auto& p) { return p.first == ch.fingerId; });
        if (ch.action == PointerAction::Down) {
            GameObject* hit = Canvas::pointerTarget(engine_, ch.position);
            if (InputField* f = InputField::focusedField(); f && (!hit || &f->gameObject() != hit)) f->setFocused(false);
            if (slot != pressed_.end()) pressed_.erase(slot);
            if (!hit) continue;
            pressed_.push_back({ch.fingerId, hit});
            forHandlers(*hit, [&](PointerHandler& h) { h.onPointerDown(e); });
            continue;
        }
        if (slot == pressed_.end()) continue;
        GameObject* target = slot->second.get();
        if (ch.action == PointerAction::Up) pressed_.erase(slot);
        if (!target || !target->activeInHierarchy()) continue;
        if (ch.action == PointerAction::Move)
            forHandlers(*target, [&](PointerHandler& h) { h.onDrag(e); });
        else
            forHandlers(*target, [&](PointerHandler& h) { h.onPointerUp(e); });
    }
    InputField* field = InputField::focusedField();
    if (field && !field->isActiveAndEnabled()) field->setFocused(false);
    else if (field && !Input::inputString().empty()) field->type(Input::inputString());
    updateHover();
}

void UiSystem::updateHover() {
    Vec2 mouse = Input::mousePosition();
    // Until the mouse first moves its position means nothing (a touch screen, a fresh window).
    mouseSeen_ = mouseSeen_ || mouse != lastMouse_;
    lastMouse_ = mouse;
    // A held press belongs to what it pressed: nothing lights up under a
    // finger on the wheel or a mouse dragging a slider.
    if (!pressed_.empty()) return;
    Button* now = nullptr;
    if (mouseSeen_)
        if (GameObject* target = Canvas::pointerTarget(engine_, mouse)) now = target->getComponent<Button>();
    Button* before = hovered_.get();
    if (before == now) return;
    if (before) before->hovered = false;
    if (now) now->hovered = true;
    hovered_ = now;
}

void UiSystem::beginGui() { Gui::beginFrame(); }

}  // namespace tillmark
