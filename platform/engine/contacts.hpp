#pragma once
// What scripts are told about contacts. The physics module owns the bodies; these
// are the shapes of the reports it hands to scripts after each world step.
#include "platform/engine/game_object.hpp"

namespace tillmark {

class Rigidbody;

// Base of every collider. `isTrigger` volumes report enter/stay/exit instead of
// colliding; a disabled or inactive collider reports nothing.
class Collider : public Component {
public:
    bool isTrigger = false;
    Rigidbody* attachedRigidbody() const { return rigidbody_; }
    void setAttachedRigidbody(Rigidbody* rb) { rigidbody_ = rb; }

private:
    Rigidbody* rigidbody_ = nullptr;
};

struct Collision {
    Collider* collider = nullptr;  // the other collider
    GameObject* gameObject = nullptr;
    Vec3 point{};
    Vec3 normal{};
    Vec3 relativeVelocity{};
};

struct ControllerColliderHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Vec3 point{};
    Vec3 normal{};
    Vec3 moveDirection{};
};

}  // namespace tillmark
