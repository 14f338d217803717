/*
 * Turns finger movement on a round wheel picture into a steering angle, and lets the wheel unwind
 * once released. start() hooks pointer events to the picture and measures its centre; press, drag
 * and release then change wheelAngle by the change in the finger's angle around that centre.
 * turnHeld() and holdAt() drive the same angle without a finger. wheelBeingHeld links the two
 * halves: while it is set, update() leaves the angle alone and only redraws the picture.
 */
#include "gameplay/steering.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.hpp"

namespace tillmark {

// The angle is measured from straight up and has no sign: right of the centre and left of it both
// give 90, straight below gives 180. DragEvent() works out the direction from the side the finger
// is on. A point on the centre itself has no direction and yields 0, avoiding a division by zero.
float SteeringScriptCS::fingerAngle(Vec2 center, Vec2 point) {
    const Vec2 up{0, 1};
    Vec2 d = point - center;
    float norms = up.length() * d.length();
    if (norms < 1e-15f) return 0;
    float cosine = std::clamp((up.x * d.x + up.y * d.y) / norms, -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

void SteeringScriptCS::start() {
    // Has to come before UpdateRect(), which returns early while rectT is empty.
    rectT = UI_Element ? &UI_Element->gameObject() : nullptr;
    InitEventsSystem();
    UpdateRect();
}

// An EventTrigger already on the picture is shared, and its other entries are kept. Each call
// appends three more entries, so it is meant to run once per script.
void SteeringScriptCS::InitEventsSystem() {
    if (!UI_Element) return;
    GameObject& picture = UI_Element->gameObject();
    EventTrigger* events = picture.getComponent<EventTrigger>();
    if (!events) events = &picture.addComponent<EventTrigger>();
    // The handle keeps a stale entry harmless once this script is gone.
    Handle<SteeringScriptCS> self(this);
    events->entries.push_back({EventTrigger::Type::PointerDown, [self](const PointerEvent& e) {
                                   if (auto* s = self.get()) s->PressEvent(e);
                               }});
    events->entries.push_back({EventTrigger::Type::Drag, [self](const PointerEvent& e) {
                                   if (auto* s = self.get()) s->DragEvent(e);
                               }});
    events->entries.push_back({EventTrigger::Type::PointerUp, [self](const PointerEvent& e) {
                                   if (auto* s = self.get()) s->ReleaseEvent(e);
                               }});
}

// centerPoint is a snapshot in screen coordinates; if the picture moves or is resized, this must
// run again before angles are right.
void SteeringScriptCS::UpdateRect() {
    if (!rectT) return;
    // The overlay canvas has no camera: its world corners are screen points.
    auto corners = Canvas::worldCorners(*rectT);  // bottom-left, top-left, top-right, bottom-right
    float left = corners[0].x, top = corners[2].y;
    float width = corners[2].x - left, height = top - corners[0].y;
    centerPoint = {left + width / 2, top - height / 2};
}

// Only the reference angle is taken here, so gripping the wheel anywhere does not make it jump.
void SteeringScriptCS::PressEvent(const PointerEvent& e) {
    wheelBeingHeld = true;
    wheelPrevAngle = fingerAngle(centerPoint, e.position);
}

void SteeringScriptCS::DragEvent(const PointerEvent& e) {
    float a = fingerAngle(centerPoint, e.position);
    // Near the centre the finger's angle jumps about; it only updates the reference there.
    if ((e.position - centerPoint).length() > kDeadRadius) {
        // Clockwise movement raises the finger's angle on the right half and lowers it on the
        // left, so the sign flips. Going from 80 to 90 on the right adds 10, and so does going
        // from 90 to 80 on the left.
        if (e.position.x > centerPoint.x)
            wheelAngle += a - wheelPrevAngle;
        else
            wheelAngle -= a - wheelPrevAngle;
    }
    // Travel beyond the stop is dropped, not stored, so the wheel comes back as soon as the finger
    // reverses.
    wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
    wheelPrevAngle = a;
}

void SteeringScriptCS::ReleaseEvent(const PointerEvent& e) {
    // Takes in the last bit of movement before the grip ends.
    DragEvent(e);
    wheelBeingHeld = false;
}

void SteeringScriptCS::turnHeld(float degrees) {
    wheelBeingHeld = true;
    wheelAngle = std::clamp(wheelAngle + degrees, -maximumSteeringAngle, maximumSteeringAngle);
}

void SteeringScriptCS::holdAt(float value) {
    wheelBeingHeld = true;
    wheelAngle = std::clamp(value, -1.0f, 1.0f) * maximumSteeringAngle;
}

void SteeringScriptCS::showPicture(bool shown) {
    if (!UI_Element) return;
    // Lets go only on the change from shown to hidden. Repeated calls with false therefore do not
    // break a hold set by turnHeld() or holdAt().
    if (!shown && UI_Element->enabled()) letGo();  // a finger on it lets go with it
    UI_Element->setEnabled(shown);
    if (auto* events = UI_Element->gameObject().getComponent<EventTrigger>()) events->setEnabled(shown);
}

void SteeringScriptCS::update() {
    if (!wheelBeingHeld && wheelAngle != 0) {
        float step = wheelReleasedSpeed * static_cast<float>(Time::deltaTime());
        // A step larger than what is left would overshoot and swing the wheel around zero: 3
        // degrees with a step of 5 goes straight to 0, while -12 becomes -7.
        if (std::fabs(step) > std::fabs(wheelAngle))
            wheelAngle = 0;
        else if (wheelAngle > 0)
            wheelAngle -= step;
        else
            wheelAngle += step;
    }
    // Positive wheelAngle means clockwise, so it is negated for the picture's turn about z.
    if (rectT) rectT->transform().setLocalEulerAngles({0, 0, -wheelAngle});
}

void SteeringScriptCS::describe(ClassBuilder<SteeringScriptCS>& c) {
    c.field("UI_Element", &SteeringScriptCS::UI_Element)
        .field("rectT", &SteeringScriptCS::rectT)
        .field("centerPoint", &SteeringScriptCS::centerPoint)
        .field("maximumSteeringAngle", &SteeringScriptCS::maximumSteeringAngle)
        .field("wheelReleasedSpeed", &SteeringScriptCS::wheelReleasedSpeed)
        .field("wheelAngle", &SteeringScriptCS::wheelAngle)
        .field("wheelPrevAngle", &SteeringScriptCS::wheelPrevAngle)
        .field("wheelBeingHeld", &SteeringScriptCS::wheelBeingHeld)
        .method("InitEventsSystem", &SteeringScriptCS::InitEventsSystem)
        .method("UpdateRect", &SteeringScriptCS::UpdateRect);
}

TILLMARK_REGISTER(SteeringScriptCS);

}  // namespace tillmark
