/*
 * Moves the cameras of a level and decides which of them is lit. The damped chase step reads the
 * camera's own yaw and height back from its transform each frame, so the transform itself is the
 * memory of the chase. A vehicle's script turns a pivot round by its forward speed, and a chase
 * camera aimed at that pivot swings with it. The view switch keeps its choice in the engine's
 * state, not in the script, and sets cameras again when that choice or the player's vehicle
 * differs from what it last showed.
 */
#include "gameplay/cameras.hpp"

#include <algorithm>
#include <cmath>

#include "core/shared_services.hpp"
#include "platform/input/input.hpp"

namespace tillmark {

void chaseCameraStep(Transform& camera, const Transform& target, float distance, float height, float heightDamping,
                     float rotationDamping, float dt) {
    Vec3 targetPos = target.position();
    float wantedYaw = target.eulerAngles().y;
    float wantedHeight = targetPos.y + height;
    float yaw = lerpAngle(camera.eulerAngles().y, wantedYaw, rotationDamping * dt);
    float currentHeight = camera.position().y;
    // With damping 2 and a frame of 1/30 s the height closes 1/15 of its gap. The clamp stops a
    // long frame from overshooting: 2 * 0.6 s would give 1.2.
    currentHeight += (wantedHeight - currentHeight) * std::clamp(heightDamping * dt, 0.0f, 1.0f);
    // This points from the camera towards the target on the flat: yaw 90 and distance 10 give (10,
    // 0, 0), so the camera stands 10 to the target's -x.
    Vec3 offset = Quat::angleAxis(yaw, {0, 1, 0}) * Vec3{0, 0, 1} * distance;
    camera.setPosition({targetPos.x - offset.x, currentHeight, targetPos.z - offset.z});
    // Must follow setPosition, as the direction is taken from where the camera now stands.
    camera.lookAt(targetPos);
}

void ChaseCamera::chase() {
    if (GameObject* t = target.get())
        chaseCameraStep(transform(), t->transform(), distance, height, heightDamping, rotationDamping,
                        static_cast<float>(Time::deltaTime()));
}

void RMCSmoothFollowGP::lateUpdate() {
    if (GameObject* t = target.get()) transform().lookAt(t->transform().position());
}

void RMCSmoothFollowGP::describe(ClassBuilder<RMCSmoothFollowGP>& c) { c.field("target", &RMCSmoothFollowGP::target); }

void Cameramove::update() {
    GameObject* t = Target.get();
    if (!t) return;
    Vec3 pivot = t->transform().position();
    Quat turn = Quat::angleAxis(rotationangle, {0, 1, 0});
    Transform& me = transform();
    // The arm from pivot to camera and the camera's rotation take the same turn, so the target
    // keeps its place in the picture and the distance does not change.
    me.setPosition(pivot + turn * (me.position() - pivot));
    me.setRotation(turn * me.rotation());
}

void Cameramove::describe(ClassBuilder<Cameramove>& c) {
    c.field("Target", &Cameramove::Target).field("rotationangle", &Cameramove::rotationangle);
}

void VehicleViews::start() { body_ = gameObject().getComponent<Rigidbody>(); }

void VehicleViews::update() {
    const Rigidbody* body = body_.get();
    if (!body) return;
    const float along = Vec3::dot(body->velocity(), transform().forward());
    // Turns round only once the vehicle really backs, and back once it goes forward.
    if (!reversing && along < -reverseSpeed) reversing = true;
    // At the default reverseSpeed of 1 the flag sets below -1 and clears above 0.5; speeds between
    // leave it alone, so the view does not flicker near standstill.
    if (reversing && along > reverseSpeed * 0.5f) reversing = false;
    if (GameObject* p = pivot.get()) p->transform().setLocalRotation(Quat::angleAxis(reversing ? 180.0f : 0.0f, {0, 1, 0}));
}

void VehicleViews::describe(ClassBuilder<VehicleViews>& c) {
    c.field("chase", &VehicleViews::chase)
        .field("cab", &VehicleViews::cab)
        .field("high", &VehicleViews::high)
        .field("pivot", &VehicleViews::pivot)
        .field("reverseSpeed", &VehicleViews::reverseSpeed)
        .field("reversing", &VehicleViews::reversing);
}

namespace {
// The run's choice of view, which outlives the level's scene.
struct ViewChoice {
    View view = View::Chase;
};
// Returned by reference, so Next() writes straight into the engine's state.
View& chosenView() { return Engine::current().state<ViewChoice>().view; }

const char* viewName(View v) {
    switch (v) {
        case View::Chase: return "Chase";
        case View::Cab: return "Cab";
        case View::Field: return "Field";
    }
    return "";
}
}  // namespace

void ViewSwitch::Next() {
    View& v = chosenView();
    v = v == View::Chase ? View::Cab : v == View::Cab ? View::Field : View::Chase;
    show();
}

void ViewSwitch::update() {
    if (Input::getKeyDown("c") || Input::padButtonDown("y")) Next();
    // Sets the cameras again whenever the vehicle changes (the level setup shows it).
    if (vehicle_.get() != shown_.get() || shownView_ != chosenView()) show();
}

void ViewSwitch::show() {
    GameObject* v = vehicle_.get();
    // Both shown_ and shownView_ are noted before the cameras are set, so update() does not call
    // again until one of them changes.
    shown_ = v;
    shownView_ = chosenView();
    const View view = shownView_;
    const int level = GuiManagers::lvlNumber;
    // Levels count from 1: level 1 takes fieldViews[0]. Level 0, a level past the list or an empty
    // entry gives null, and the vehicle's own high camera stands in.
    GameObject* field = level >= 1 && static_cast<std::size_t>(level) <= fieldViews.size()
                            ? fieldViews[static_cast<std::size_t>(level - 1)].get()
                            : nullptr;
    const VehicleViews* own = v ? v->getComponent<VehicleViews>() : nullptr;
    GameObject* high = field ? field : own ? own->high.get() : nullptr;
    for (const Handle<GameObject>& f : fieldViews) setActive(f, false);
    if (own) {
        setActive(own->chase, view == View::Chase);
        setActive(own->cab, view == View::Cab);
        setActive(own->high, false);
    }
    // Must come last: the high camera may be one just switched off above, in the list or on the
    // vehicle.
    setActive(high, view == View::Field);
    if (Text* t = label.get()) t->text = std::string("View: ") + viewName(view);
}

void ViewSwitch::describe(ClassBuilder<ViewSwitch>& c) {
    c.field("fieldViews", &ViewSwitch::fieldViews).field("label", &ViewSwitch::label);
    c.method("Next", &ViewSwitch::Next);
}

TILLMARK_REGISTER(RMCSmoothFollow);
TILLMARK_REGISTER(DetachOnStart);
TILLMARK_REGISTER(camsmoothfollow);
TILLMARK_REGISTER(RMCSmoothFollowGP);
TILLMARK_REGISTER(Cameramove);
TILLMARK_REGISTER(VehicleViews);
TILLMARK_REGISTER(ViewSwitch);

}  // namespace tillmark
