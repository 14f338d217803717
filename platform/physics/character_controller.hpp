#pragma once
// A capsule moved by scripts, colliding and sliding.
#include <memory>

#include "platform/engine/contacts.hpp"
#include "platform/engine/registry.hpp"

class btCollisionShape;
class btCollisionObject;

namespace tillmark {

class PhysicsWorld;

// Moves by `move` calls, sliding along colliders; not pushed by the world.
class CharacterController : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;     // m
    float height = 2;        // m, end to end
    float slopeLimit = 45;   // degrees: steeper ground does not count as ground
    float skinWidth = 0.02f; // m kept clear of what it meets

    enum Flags { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

    CharacterController();
    ~CharacterController() override;
    void onEnable() override;
    void onDisable() override;
    // Moves by `motion` (world), reports each hit to the object's scripts and
    // returns the Flags met.
    int move(Vec3 motion);
    bool isGrounded() const { return grounded_; }
    Vec3 velocity() const { return velocity_; }
    static void describe(ClassBuilder<CharacterController>& c);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;
    int slot_ = -1;
    bool grounded_ = false;
    Vec3 velocity_{};
};

}  // namespace tillmark
