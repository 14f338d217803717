#pragma once
// A ray-cast wheel: how it is built, what the driver asks of it and what the
// world reports back. The forces come from the wheel model.
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class PhysicsWorld;
class Rigidbody;

// A wheel on the nearest Rigidbody above it, of any number on that body. The
// suspension hangs from the object's position along the body's down direction.
// Units are SI; the build is read afresh each step, so changes apply at once.
class WheelCollider : public Component {
public:
    // How the wheel is built.
    float radius = 0.5f;               // m
    float suspensionDistance = 0.3f;   // m of travel below the mount
    float spring = 20000;              // N/m: suspension force per metre of compression
    float damper = 1500;               // N·s/m: suspension force per m/s of compression speed
    float friction = 1;                // N/N: grip, the most ground force per newton of load
    float rollingResistance = 0.015f;  // N/N: force against rolling per newton of load
    float wheelMass = 20;              // kg: its spin inertia (as a disc) while off the ground
    // What the driver asks of it.
    float motorTorque = 0;  // N·m; positive drives forwards
    float brakeTorque = 0;  // N·m
    float steerAngle = 0;   // degrees, positive turns right
    // What the world reports.
    float rpm = 0;          // revolutions per minute, written each step

    ~WheelCollider() override;
    void onEnable() override;
    void onDisable() override;
    bool isGrounded() const { return grounded_; }
    Rigidbody* attachedRigidbody() const { return body_; }
    void getWorldPose(Vec3& position, Quat& rotation) const;
    Vec3 worldCentre() const;  // getWorldPose's position alone
    static void describe(ClassBuilder<WheelCollider>& c);

private:
    friend class PhysicsWorld;
    friend class WheelModel;
    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;
    bool grounded_ = false;
    float compression_ = 0;      // m
    float spinAngle_ = 0;        // degrees
    float angularVelocity_ = 0;  // radians per second
};

}  // namespace tillmark
