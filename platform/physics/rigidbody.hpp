#pragma once
// A body the world moves, with the colliders it is made of.
#include <memory>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

class btCompoundShape;
class btRigidBody;

namespace tillmark {

class PhysicsWorld;
class ShapeCollider;
class WheelCollider;

// Flags for Rigidbody::constraints, as scene data writes them.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 2;
inline constexpr int FreezePositionY = 4;
inline constexpr int FreezePositionZ = 8;
inline constexpr int FreezeRotationX = 16;
inline constexpr int FreezeRotationY = 32;
inline constexpr int FreezeRotationZ = 64;
inline constexpr int FreezePosition = 14;
inline constexpr int FreezeRotation = 112;
inline constexpr int FreezeAll = 126;
}  // namespace RigidbodyConstraints

// A body moved by the world. Its colliders are the non-trigger colliders on its
// object and on children that have no body of their own.
class Rigidbody : public Component {
public:
    float mass = 1;            // kg
    float drag = 0;            // 1/s: with nothing else acting, speed falls as e^(-drag·t)
    float angularDrag = 0.05f; // 1/s, the same for spin
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;

    Rigidbody();
    ~Rigidbody() override;
    void onEnable() override;
    void onDisable() override;

    Vec3 velocity() const;  // m/s
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(Vec3 w);
    // Local to the object. Until set it is the centroid of the colliders.
    Vec3 centerOfMass() const;
    void setCenterOfMass(Vec3 local);
    Vec3 worldCenterOfMass() const;
    void setConstraints(int flags);
    void setMass(float m);
    void addForce(Vec3 force);  // N
    void addForceAtPosition(Vec3 force, Vec3 worldPoint);
    Vec3 pointVelocity(Vec3 worldPoint) const;
    bool isSleeping() const;
    void wakeUp();

    static void describe(ClassBuilder<Rigidbody>& c);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    std::vector<ShapeCollider*> colliders_;  // compound children, in child order
    std::vector<WheelCollider*> wheels_;
    Vec3 com_{};
    bool comSet_ = false;
    Vec3 syncedPosition_{};
    Quat syncedRotation_{};
    std::uint64_t syncedVersion_ = 0;  // the transform's version at the last sync
    Vec3 pendingVelocity_{}, pendingAngular_{};
};

}  // namespace tillmark
