/*
 * Each update looks up the particle system on the script's own object, then searches that object
 * and its parents for the vehicle part that drives it: the drive script for smoke, the rigid body
 * for motion. The result is written as a scale on the particle system, overwriting the last one,
 * so nothing accumulates between updates. Without a particle system, an update does nothing.
 */
#include "platform/render/vehicle_effects.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/particles.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/graphics_quality.hpp"
#include "platform/render/material.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace tillmark {

namespace {
template <class T>
T* inParents(GameObject& o) {
    // The search starts at the object itself, so the nearest match wins.
    for (GameObject* p = &o; p; p = p->parent())
        if (auto* c = p->getComponent<T>()) return c;
    return nullptr;
}
}  // namespace

void ExhaustSmoke::update() {
    auto* smoke = gameObject().getComponent<ParticleSystem>();
    if (!smoke) return;
    auto* vehicle = inParents<DrivenVehicle>(gameObject());
    // Reverse throttle smokes as much as forward; braking or having no vehicle counts as idling.
    float pedal = vehicle && !vehicle->brake ? std::fabs(std::clamp(vehicle->throttle, -1.0f, 1.0f)) : 0.0f;
    // With the defaults, half throttle gives 0.3 + 2.2 * 0.5 = 1.4.
    smoke->emissionScale = idleScale + (fullScale - idleScale) * pedal;
    smoke->sizeScale = 1 + 0.6f * pedal;
}

void ExhaustSmoke::describe(ClassBuilder<ExhaustSmoke>& c) {
    c.field("idleScale", &ExhaustSmoke::idleScale).field("fullScale", &ExhaustSmoke::fullScale);
}

bool MotionEmitter::overSurface() {
    if (surfaces.empty()) return true;
    // Looking down a few times a second is plenty for what the ground is.
    float now = static_cast<float>(Time::time());
    // A negative time means no check has run yet, so the first call always casts.
    if (checkedAt_ >= 0 && now - checkedAt_ < 0.25f) return over_;
    checkedAt_ = now;
    RaycastHit hit;
    over_ = false;
    Vec3 from = transform().position() + Vec3{0, 0.5f, 0};
    // The ray starts 0.5 above the object, so it reaches 3.5 below it; a miss is remembered as
    // false until the next check.
    if (!Physics::raycast(from, {0, -1, 0}, hit, 4, false)) return over_;
    // The first renderer under the point: the ground's own, or a field's strip lying on it.
    for (GameObject* o = hit.gameObject; o; o = o->parent()) {
        auto* r = o->getComponent<Renderer>();
        if (!r || !r->activeMaterial()) continue;
        const std::string& name = r->sharedMaterial ? r->sharedMaterial->name : r->activeMaterial()->name;
        over_ = std::find(surfaces.begin(), surfaces.end(), name) != surfaces.end();
        // The nearest renderer with a material decides, even when its name isn't listed.
        break;
    }
    return over_;
}

void MotionEmitter::update() {
    auto* system = gameObject().getComponent<ParticleSystem>();
    if (!system) return;
    auto* body = inParents<Rigidbody>(gameObject());
    float speed = body ? body->velocity().length() : 0.0f;
    // Speed is tested first, so a slow or parked vehicle casts no ray.
    bool on = speed > minSpeed && overSurface();
    // At 10 m/s with fullSpeed 5 the ratio 2 is capped to 1.5; the 0.1 floor prevents division by
    // zero.
    float share = on ? std::clamp(speed / std::max(fullSpeed, 0.1f), 0.0f, 1.5f) : 0.0f;
    system->emissionScale = share * GraphicsQuality::current().effects;
}

void MotionEmitter::describe(ClassBuilder<MotionEmitter>& c) {
    c.field("fullSpeed", &MotionEmitter::fullSpeed).field("minSpeed", &MotionEmitter::minSpeed).field("surfaces", &MotionEmitter::surfaces);
}

TILLMARK_REGISTER(ExhaustSmoke);
TILLMARK_REGISTER(MotionEmitter);

}  // namespace tillmark
