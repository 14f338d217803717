#pragma once
// The ray-cast wheel model: one vehicle's wheels as impulses on its body,
// worked out before the world steps from each wheel's build and driver inputs.
#include <vector>

#include <LinearMath/btVector3.h>

#include "platform/engine/math.hpp"

class btRigidBody;

namespace tillmark {

class PhysicsWorld;
class Transform;
class WheelCollider;

class WheelModel {
public:
    // One step of `dt` seconds for the vehicle whose body is `body` and whose
    // object is at `frame`: suspension, drive, brakes and grip, for any number
    // of wheels. The ground is found by ray casts in `world`, past the body.
    void step(PhysicsWorld& world, btRigidBody& body, const Transform& frame,
              const std::vector<WheelCollider*>& wheels, float dt);

private:
    struct Contact {
        WheelCollider* wheel;
        Vec3 point, normal;
        float load;  // N along the normal
        btVector3 impulse;
        Vec3 heading;
    };
    std::vector<Contact> contacts_;  // kept from step to step, so the step does not allocate
    std::vector<Vec3> mounts_;       // of the wheels that are on
};

}  // namespace tillmark
