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
}  // namespace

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
    const auto& objects = engine.objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject& o = **it;
        if (!o.activeInHierarchy() || o.pendingDestroy() || !widgetOf(o) || !catchesPointer(o)) continue;
        if (screenRect(o).contains(p)) return &o;
    }
    return nullptr;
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
