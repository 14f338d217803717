// The wheel component and its membership of the world: which body it belongs to.
#include "platform/physics/wheel_collider.hpp"

#include "platform/physics/world_state.hpp"

namespace tillmark {

WheelCollider::~WheelCollider() {
    // remove() clears world_, so a wheel already disabled is not removed a second time.
    if (world_) world_->remove(*this);
}

void WheelCollider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void WheelCollider::onDisable() {
    if (world_) world_->remove(*this);
}

Vec3 WheelCollider::worldCentre() const {
    Quat bodyRot = body_ ? body_->transform().rotation() : transform().rotation();
    Vec3 up = bodyRot * Vec3{0, 1, 0};
    return transform().position() - up * (suspensionDistance - compression_);
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    position = worldCentre();
    // Applied right to left: spin about the axle, then steer, so steering turns the axle and spin
    // never tilts it.
    rotation = transform().rotation() * Quat::angleAxis(steerAngle, {0, 1, 0}) * Quat::angleAxis(spinAngle_, {1, 0, 0});
}

void WheelCollider::describe(ClassBuilder<WheelCollider>& c) {
    c.field("radius", &WheelCollider::radius)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("spring", &WheelCollider::spring)
        .field("damper", &WheelCollider::damper)
        .field("friction", &WheelCollider::friction)
        .field("rollingResistance", &WheelCollider::rollingResistance)
        .field("wheelMass", &WheelCollider::wheelMass)
        .field("motorTorque", &WheelCollider::motorTorque)
        .field("brakeTorque", &WheelCollider::brakeTorque)
        .field("steerAngle", &WheelCollider::steerAngle)
        .field("rpm", &WheelCollider::rpm);
}

void PhysicsWorld::add(WheelCollider& w) {
    w.world_ = this;
    impl_->wheels.push_back(&w);
    w.body_ = findBody(w.gameObject());
    // body_ is set even when the body is in no world, but its list is then left alone.
    if (w.body_ && w.body_->world_) w.body_->wheels_.push_back(&w);
}

void PhysicsWorld::remove(WheelCollider& w) {
    std::erase(impl_->wheels, &w);
    // Finds nothing if the wheel was never listed; must run before body_ is cleared.
    if (w.body_) std::erase(w.body_->wheels_, &w);
    w.body_ = nullptr;
    w.world_ = nullptr;
}

TILLMARK_REGISTER(WheelCollider);

}  // namespace tillmark
