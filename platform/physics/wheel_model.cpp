#include "platform/physics/wheel_model.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/world_state.hpp"

namespace tillmark {

namespace {

// Wheels cancel a share of the slip each step: all four correcting the whole of
// it at once overshoots and the body rocks.
constexpr float kGripRelaxation = 0.5f;

}  // namespace

void WheelModel::step(PhysicsWorld& world, btRigidBody& b, const Transform& frame, const std::vector<WheelCollider*>& wheels,
                      float dt) {
    bool driven = false;
    for (WheelCollider* w : wheels) driven = driven || w->motorTorque != 0;
    if (driven) b.activate();
    if (!b.isActive()) return;
    Quat bodyRot = frame.rotation();
    Vec3 up = bodyRot * Vec3{0, 1, 0};

    // The ground under all the wheels is looked up once, then each wheel's ray
    // is tested against what is there.
    mounts_.clear();
    Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (WheelCollider* w : wheels) {
        if (!w->isActiveAndEnabled()) continue;
        const Vec3 mount = w->transform().position();
        const Vec3 end = mount - up * (w->suspensionDistance + w->radius);
        mounts_.push_back(mount);
        lo = {std::min({lo.x, mount.x, end.x}), std::min({lo.y, mount.y, end.y}), std::min({lo.z, mount.z, end.z})};
        hi = {std::max({hi.x, mount.x, end.x}), std::max({hi.y, mount.y, end.y}), std::max({hi.z, mount.z, end.z})};
    }
    if (!mounts_.empty()) world.gather(lo, hi, &b);

    // Suspension: each wheel on the ground carries the load its spring and damper give.
    contacts_.clear();
    std::size_t next = 0;
    for (WheelCollider* w : wheels) {
        if (!w->isActiveAndEnabled()) continue;
        Vec3 mount = mounts_[next++];
        float reach = w->suspensionDistance + w->radius;
        RaycastHit hit;
        w->grounded_ = world.raycastGathered(mount, -up, reach, hit, &b);
        float previous = w->compression_;
        if (!w->grounded_) {
            w->compression_ = 0;
            continue;
        }
        w->compression_ = std::min(reach, reach - hit.distance);
        float load = w->spring * w->compression_ + w->damper * (w->compression_ - previous) / dt;
        contacts_.push_back({w, hit.point, hit.normal, std::max(0.0f, load), {}, {}});
    }

    // Every wheel works from the same velocities, so the order of the wheels
    // does not pull the vehicle to one side.
    btVector3 comWorld = b.getCenterOfMassPosition();
    float share = static_cast<float>(contacts_.size());
    for (Contact& c : contacts_) {
        WheelCollider& w = *c.wheel;
        btVector3 rel = bt(c.point) - comWorld;
        Vec3 heading = bodyRot * (Quat::angleAxis(w.steerAngle, {0, 1, 0}) * Vec3{0, 0, 1});
        Vec3 fwd = (heading - c.normal * Vec3::dot(heading, c.normal)).normalized();
        Vec3 side = Vec3::cross(c.normal, fwd);
        Vec3 v = fromBt(b.getVelocityInLocalPoint(rel));
        float grip = w.friction * c.load * dt;
        // Sideways: cancel the slide, as far as grip allows.
        float latDenom = b.computeImpulseDenominator(bt(c.point), bt(side));
        float lat = std::clamp(-kGripRelaxation * Vec3::dot(v, side) / (latDenom * share), -grip, grip);
        // Along: the motor pushes; brakes and rolling resistance oppose the motion without reversing it.
        float longDenom = b.computeImpulseDenominator(bt(c.point), bt(fwd));
        float vLong = Vec3::dot(v, fwd);
        float drive = w.motorTorque / w.radius * dt;
        float resist = (std::max(0.0f, w.brakeTorque) / w.radius + w.rollingResistance * c.load) * dt;
        float ideal = -kGripRelaxation * vLong / (longDenom * share) - drive;
        float along = std::clamp(drive + std::clamp(ideal, -resist, resist), -grip, grip);
        c.impulse = bt(side * lat + fwd * along) + bt(up * (c.load * dt));
        c.heading = fwd;
    }
    for (const Contact& c : contacts_) b.applyImpulse(c.impulse, bt(c.point) - comWorld);
    // A wheel on the ground rolls with it.
    for (const Contact& c : contacts_) {
        btVector3 rel = bt(c.point) - comWorld;
        float rolled = Vec3::dot(fromBt(b.getVelocityInLocalPoint(rel)), c.heading);
        c.wheel->angularVelocity_ = rolled / c.wheel->radius;
    }
    for (WheelCollider* w : wheels) {
        if (!w->grounded_) {
            // Off the ground the wheel spins up or down against its own inertia.
            float inertia = 0.5f * std::max(0.1f, w->wheelMass) * w->radius * w->radius;
            float omega = w->angularVelocity_ + w->motorTorque / inertia * dt;
            float stop = w->brakeTorque / inertia * dt;
            omega = std::fabs(omega) <= stop ? 0.0f : omega - std::copysign(stop, omega);
            w->angularVelocity_ = omega;
        }
        w->rpm = w->angularVelocity_ * 60.0f / (2 * kPi);
        w->spinAngle_ = wrap360(w->spinAngle_ + w->angularVelocity_ * kRad2Deg * dt);
    }
}

}  // namespace tillmark
