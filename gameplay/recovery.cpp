/*
 * Watches the player's vehicle frame by frame and, once it is tipped over or stuck, offers a reset
 * onto the nearest road point. update() turns the vehicle's pose, speed and pedals into tilt and
 * stuckFor, derives offered from them, and only then reads the reset key. Reset() relies on that
 * flag, so a button press and a key press obey the same condition. The vehicle is looked up
 * through vehicle_ on each use, and without one nothing happens.
 */
#include "gameplay/recovery.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/vehicle/car_controller.hpp"

namespace tillmark {

// Looks at direct children only. Starting from 0 means a vehicle without wheels gets 0 and the
// result is never negative.
float VehicleRecovery::rideHeight(const GameObject& vehicle) {
    float height = 0;
    for (GameObject* child : vehicle.children())
        if (auto* w = child->getComponent<WheelCollider>())
            height = std::max(height, w->suspensionDistance + w->radius - child->transform().localPosition().y);
    return height;
}

void VehicleRecovery::start() {
    tilt = 0;
    stuckFor = 0;
    offered = false;
    setActive(button, false);
}

void VehicleRecovery::update() {
    GameObject* v = vehicle_.get();
    if (!v) return;
    const Transform& t = v->transform();
    // The y part of a unit up vector is the cosine of its angle to the world's up: 1 gives 0
    // degrees, 0 gives 90. Rounding can push it slightly past 1, where acos would return NaN,
    // hence the clamp.
    tilt = std::acos(std::clamp(t.up().y, -1.0f, 1.0f)) * kRad2Deg;
    const Rigidbody* body = vehicle_.body();
    const float speed = body ? body->velocity().length() : 0.0f;
    const DrivenVehicle* drive = vehicle_.drive();
    // A prompt's brake hold and a pause are not the player being stuck.
    const bool trying = drive && drive->throttle != 0 && !drive->brake && BrakeButton::heldTorque() <= 0;
    // A single frame without throttle, or at stuckSpeed or faster, starts the count again from
    // zero; separate short stalls do not add up.
    stuckFor = trying && speed < stuckSpeed ? stuckFor + static_cast<float>(Time::deltaTime()) : 0.0f;
    offered = tilt >= tippedAngle || stuckFor >= stuckSeconds;
    setActive(button, offered);
    if (Input::getKeyDown("r") || Input::padButtonDown("b")) Reset();
}

// Compares squared distances on the ground plane, so height plays no part and no root is needed.
// Empty handles are skipped, the earlier point wins a tie, and the result is null when no point is
// left.
GameObject* VehicleRecovery::nearestRoadPoint(Vec3 from) const {
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (const Handle<GameObject>& h : roadPoints) {
        GameObject* p = h.get();
        if (!p) continue;
        Vec3 d = p->transform().position() - from;
        float distance = d.x * d.x + d.z * d.z;
        if (!best || distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

void VehicleRecovery::Reset() {
    GameObject* v = vehicle_.get();
    if (!offered || !v) return;
    // The point is found before anything is changed, so a failed search costs no time and leaves
    // the offer standing.
    GameObject* point = nearestRoadPoint(v->transform().position());
    if (!point) return;
    const Transform& at = point->transform();
    Vec3 ground = at.position();
    v->transform().setPosition({ground.x, ground.y + rideHeight(*v), ground.z});
    v->transform().setRotation(Quat::euler({0, at.eulerAngles().y, 0}));
    // Moving the transform does not stop the body; without this the old fall or spin would carry
    // on at the new place.
    if (Rigidbody* body = vehicle_.body()) {
        body->setVelocity({});
        body->setAngularVelocity({});
    }
    if (gameScript* l = level.get()) l->takeTime(penaltySeconds);
    // Clearing the offer at once makes a second call before the next update() do nothing, so the
    // penalty is not taken twice.
    offered = false;
    stuckFor = 0;
    tilt = 0;
    setActive(button, false);
}

void VehicleRecovery::describe(ClassBuilder<VehicleRecovery>& c) {
    c.field("roadPoints", &VehicleRecovery::roadPoints)
        .field("level", &VehicleRecovery::level)
        .field("button", &VehicleRecovery::button)
        .field("penaltySeconds", &VehicleRecovery::penaltySeconds)
        .field("tippedAngle", &VehicleRecovery::tippedAngle)
        .field("stuckSeconds", &VehicleRecovery::stuckSeconds)
        .field("stuckSpeed", &VehicleRecovery::stuckSpeed)
        .field("tilt", &VehicleRecovery::tilt)
        .field("stuckFor", &VehicleRecovery::stuckFor)
        .field("offered", &VehicleRecovery::offered);
    c.method("Reset", &VehicleRecovery::Reset);
}

TILLMARK_REGISTER(VehicleRecovery);

}  // namespace tillmark
