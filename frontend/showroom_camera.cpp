/*
 * Moves the showroom's objects frame by frame. The orbit camera turns input into a wanted rotation
 * and distance, eases the present ones towards them, and then places itself behind its target
 * along the eased view. The wheel spinner compares its distance to a tagged object before each
 * step. The swing flips its yaw rate through two methods that schedule each other, while the
 * turntable either adds a steady spin or takes an absolute yaw from a drag.
 */
#include "frontend/showroom_camera.hpp"

#include <cmath>

#include "platform/input/input.hpp"

namespace tillmark {

namespace {

// Gives 0 to 180 degrees without a sign. The clamp matters because rounding can push the dot
// product just past 1, where acos returns NaN.
float unsignedAngle(Vec3 a, Vec3 b) {
    const float d = Vec3::dot(a.normalized(), b.normalized());
    return std::acos(std::clamp(d, -1.0f, 1.0f)) * kRad2Deg;
}

// Linear interpolation of rotations the short way round, normalised.
Quat nlerp(Quat a, Quat b, float t) {
    // A long frame can ask for more than the whole way: 0.25 s x 5 = 1.25 would overshoot b, so it
    // stops at 1.
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would take the long way round.
    if (Quat::dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

Vec3 toVec3(Vec2 v) { return {v.x, v.y, 0}; }

}  // namespace

// --- the orbit camera

float cameraMovingScript_menu::ClampAngle(float angle, float min, float max) {
    // One full turn at most is taken off before the clamp: with limits of -360 and 360, 370
    // becomes 10.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

// Runs on enable and again at start, so it must bear repeating: a target made the first time is
// reused, and distances and angles are read afresh from the present pose.
void cameraMovingScript_menu::Init() {
    Transform& t = transform();
    if (!target) {
        GameObject& made = gameObject().engine().createObject("Cam Target");
        made.transform().setPosition(t.position() + t.forward() * distance);
        target = &made;
    }
    // Equal values leave no zoom pending, unless the limits in lateUpdate move the wanted
    // distance.
    distance = currentDistance = desiredDistance = Vec3::distance(t.position(), target->transform().position());
    position = t.position();
    rotation = currentRotation = desiredRotation = t.rotation();
    xDeg = unsignedAngle({1, 0, 0}, t.right());
    yDeg = unsignedAngle({0, 1, 0}, t.up());
}

// The order counts: input sets the wanted view, the rotation is eased, the pan uses the freshly
// turned axes, and the position comes last because it needs all three.
void cameraMovingScript_menu::lateUpdate() {
    if (!target) return;
    Transform& t = transform();
    const float dt = static_cast<float>(Time::deltaTime());
    const int touches = Input::touchCount();
    // Two touches pinch and a single one orbits; three or more change neither, but the easing
    // below still runs.
    if (touches == 2) {
        const Touch a = Input::getTouch(0), b = Input::getTouch(1);
        const float before = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).length();
        const float now = (a.position - b.position).length();
        // Scaling by the distance keeps the zoom proportional. Fingers spreading by 100 at
        // distance 8, with dt 1/60 and zoomRate 10, take off 100 / 60 x 10 x 0.0025 x 8 = 0.33.
        desiredDistance += (before - now) * dt * zoomRate * 0.0025f * std::fabs(desiredDistance);
    } else if (touches == 1 && Input::getTouch(0).phase == TouchPhase::Moved) {
        const Vec2 d = Input::getTouch(0).deltaPosition;
        xDeg += d.x * xSpeed * 0.002f;
        yDeg -= d.y * ySpeed * 0.002f;
        // Only the pitch is limited; the yaw may go round freely.
        yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    }
    // The desktop's wheel zooms as a pinch does: a notch away brings it nearer.
    if (const float notches = Input::mouseScrollDelta(); notches != 0)
        desiredDistance -= notches * zoomRate * kWheelZoom * std::fabs(desiredDistance);

    desiredRotation = Quat::euler({yDeg, xDeg, 0});
    currentRotation = t.rotation();
    rotation = nlerp(currentRotation, desiredRotation, dt * zoomDampening);
    t.setRotation(rotation);

    // The press stores the pointer and the offset. While the button is held, the offset is worked
    // out from the whole drag, so nothing accumulates: 100 pixels give 0.3 units.
    if (Input::getMouseButtonDown(1)) {
        FirstPosition = toVec3(Input::mousePosition());
        lastOffset = targetOffset;
    }
    if (Input::getMouseButton(1)) {
        SecondPosition = toVec3(Input::mousePosition());
        delta = SecondPosition - FirstPosition;
        targetOffset = lastOffset + t.right() * (delta.x * kPanFactor) + t.up() * (delta.y * kPanFactor);
    }

    // Clamping after both pinch and wheel keeps either from leaving the limits.
    desiredDistance = std::clamp(desiredDistance, minDistance, maxDistance);
    currentDistance += (desiredDistance - currentDistance) * std::clamp(dt * zoomDampening, 0.0f, 1.0f);
    // Subtracting the offset moves the camera against the drag, so the scene follows the pointer.
    position = target->transform().position() - (rotation * Vec3{0, 0, 1}) * currentDistance - targetOffset;
    t.setPosition(position);
}

void cameraMovingScript_menu::describe(ClassBuilder<cameraMovingScript_menu>& c) {
    using C = cameraMovingScript_menu;
    c.field("target", &C::target)
        .field("targetOffset", &C::targetOffset)
        .field("distance", &C::distance)
        .field("maxDistance", &C::maxDistance)
        .field("minDistance", &C::minDistance)
        .field("xSpeed", &C::xSpeed)
        .field("ySpeed", &C::ySpeed)
        .field("yMinLimit", &C::yMinLimit)
        .field("yMaxLimit", &C::yMaxLimit)
        .field("zoomRate", &C::zoomRate)
        .field("panSpeed", &C::panSpeed)
        .field("zoomDampening", &C::zoomDampening)
        .field("xDeg", &C::xDeg)
        .field("yDeg", &C::yDeg)
        .field("currentDistance", &C::currentDistance)
        .field("desiredDistance", &C::desiredDistance)
        .field("position", &C::position)
        .field("FirstPosition", &C::FirstPosition)
        .field("SecondPosition", &C::SecondPosition)
        .field("delta", &C::delta)
        .field("lastOffset", &C::lastOffset);
    c.method("Init", &C::Init);
}

// --- wheels

template <WheelSpin Spin>
void WheelSpinner<Spin>::update() {
    // Looked up every frame, so an end point that appears later is found; without one the wheel
    // rests.
    menuendpointz = findWithTag("menuendpoint");
    GameObject* end = menuendpointz.get();
    if (!end) return;
    const float d = Vec3::distance(end->transform().position(), transform().position());
    if (d <= kNear) return;
    if constexpr (Spin == WheelSpin::FixedY)
        transform().rotate({0, -5, 0});
    else
        transform().rotate({speedx, speedy, speedz});
}

template <WheelSpin Spin>
void WheelSpinner<Spin>::describe(ClassBuilder<WheelSpinner>& c) {
    c.field("menuendpointz", &WheelSpinner::menuendpointz);
    // The FixedY spinner never reads its speeds, so it registers no fields for them.
    if constexpr (Spin != WheelSpin::FixedY)
        c.field("speedx", &WheelSpinner::speedx).field("speedy", &WheelSpinner::speedy).field("speedz", &WheelSpinner::speedz);
}

// The member bodies are in this source file, so the instances used elsewhere have to be
// instantiated here. Own and OwnTwin behave alike but are distinct types.
template class WheelSpinner<WheelSpin::Own>;
template class WheelSpinner<WheelSpin::OwnTwin>;
template class WheelSpinner<WheelSpin::FixedY>;

// --- the swinging object and the turntable

void RotatearrowMenu::start() {
    // At 60 frames a second, 0.05 a frame is 3 degrees a second: 6 degrees in the first 2 s, then
    // 30 in each 10 s leg, so the yaw swings between +6 and -24.
    yaxis = 0.05f;
    invokeAfter(2, &RotatearrowMenu::yrot);
}

void RotatearrowMenu::yrot() {
    yaxis = -0.05f;
    invokeAfter(10, &RotatearrowMenu::yrot2);
}

void RotatearrowMenu::yrot2() {
    yaxis = 0.05f;
    invokeAfter(10, &RotatearrowMenu::yrot);
}

void RotatearrowMenu::update() { transform().rotate({xaxis, yaxis, zaxis}); }

void RotatearrowMenu::describe(ClassBuilder<RotatearrowMenu>& c) {
    c.field("xaxis", &RotatearrowMenu::xaxis).field("yaxis", &RotatearrowMenu::yaxis).field("zaxis", &RotatearrowMenu::zaxis);
    c.method("yrot", &RotatearrowMenu::yrot).method("yrot2", &RotatearrowMenu::yrot2);
}

void ObjectRotate::update() {
    if (Input::touchCount() >= 1) {
        // A finger held still also ends the update here, which stops the spin.
        if (Input::getTouch(0).phase != TouchPhase::Moved) return;
        x += Input::getAxis("Mouse X") * -250 * 0.007f;
        x = ClampXAngle(x, xMinLimit, xMaxLimit);
        // Sets an absolute yaw from x, which the spin below leaves alone; a drag therefore
        // continues from the last dragged angle.
        transform().setRotation(Quat::euler({0, x, 0}));
        return;
    }
    transform().rotate({0, speed * static_cast<float>(Time::deltaTime()), 0});
}

void ObjectRotate::describe(ClassBuilder<ObjectRotate>& c) {
    c.field("speed", &ObjectRotate::speed)
        .field("xMinLimit", &ObjectRotate::xMinLimit)
        .field("xMaxLimit", &ObjectRotate::xMaxLimit)
        .field("x", &ObjectRotate::x);
    c.method("rotateRight", &ObjectRotate::rotateRight).method("rotateLeft", &ObjectRotate::rotateLeft);
}

TILLMARK_REGISTER(cameraMovingScript_menu);
TILLMARK_REGISTER(WHEELMOVE_MENU);
TILLMARK_REGISTER(WHEELMOVE_MENUz);
TILLMARK_REGISTER(WHEELMOVE_MENUy);
TILLMARK_REGISTER(RotatearrowMenu);
TILLMARK_REGISTER(ObjectRotate);

}  // namespace tillmark
