#pragma once
// Rigid bodies, colliders, ray-cast wheels, a character controller and ray
// casts over Bullet. The world steps at the engine's fixed 0.02 s; trigger and
// collision contacts found during a step are reported to scripts after it, on
// both colliders' objects and on their rigid bodies' objects.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/engine/contacts.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btCompoundShape;

namespace tillmark {

class PhysicsWorld;
class ParticleSystem;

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

class ShapeCollider;
class WheelCollider;

// A body moved by the world. Its colliders are the non-trigger colliders on its
// object and on children that have no body of their own.
class Rigidbody : public Component {
public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;

    Rigidbody();
    ~Rigidbody() override;
    void onEnable() override;
    void onDisable() override;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(Vec3 w);
    // Local to the object. Until set it is the centroid of the colliders.
    Vec3 centerOfMass() const;
    void setCenterOfMass(Vec3 local);
    Vec3 worldCenterOfMass() const;
    void setConstraints(int flags);
    void setMass(float m);
    void addForce(Vec3 force);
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
    Vec3 pendingVelocity_{}, pendingAngular_{};
};

// Base of the colliders that own a Bullet shape. Shape fields are read when the
// collider is enabled.
class ShapeCollider : public Collider {
public:
    Vec3 center{};

    ShapeCollider();
    ~ShapeCollider() override;
    void onEnable() override;
    void onDisable() override;
    // The shape in the collider's own frame, scaled by the object's scale.
    virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const = 0;
    // Rough volume, for the automatic centre of mass.
    virtual float volume(Vec3 scale) const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    enum class Mode { None, Compound, Follower, Static };
    std::unique_ptr<btCollisionObject> object_;  // own object when a follower or static
    Mode mode_ = Mode::None;
    int slot_ = -1;                               // index in the world's collider table
    Vec3 syncedPosition_{};
    Quat syncedRotation_{};
};

class BoxCollider : public ShapeCollider {
public:
    Vec3 size{1, 1, 1};
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    float volume(Vec3 scale) const override;
    static void describe(ClassBuilder<BoxCollider>& c);
};

class SphereCollider : public ShapeCollider {
public:
    float radius = 0.5f;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    float volume(Vec3 scale) const override;
    static void describe(ClassBuilder<SphereCollider>& c);
};

// Axis 0, 1, 2 = X, Y, Z.
class CapsuleCollider : public ShapeCollider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    float volume(Vec3 scale) const override;
    static void describe(ClassBuilder<CapsuleCollider>& c);
};

// A triangle mesh with texture coordinates, for static ground and props. The
// mesh is built in code: "plane" (in XZ, `segments` squares a side, u along +X,
// v along +Z) or "box", both of `size`; or given with setMesh.
class MeshCollider : public ShapeCollider {
public:
    std::string mesh = "plane";
    Vec3 size{10, 0, 10};
    int segments = 1;

    MeshCollider();
    ~MeshCollider() override;
    void setMesh(std::vector<Vec3> vertices, std::vector<Vec2> uvs, std::vector<int> indices);
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    float volume(Vec3 scale) const override;
    // Texture coordinate at a point of triangle `tri` (mesh-local, unscaled frame).
    Vec2 textureCoordAt(int tri, Vec3 localPoint) const;
    static void describe(ClassBuilder<MeshCollider>& c);

private:
    void buildFromFields() const;
    struct Mesh;
    mutable std::unique_ptr<Mesh> data_;
    mutable Vec3 builtScale_{1, 1, 1};
};

// A ray-cast wheel on the nearest Rigidbody above it. The suspension hangs from
// the object's position along the body's down direction.
class WheelCollider : public Component {
public:
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    float spring = 20000;
    float damper = 1500;
    float friction = 1;          // grip: the most ground force per newton of load
    float rollingResistance = 0.015f;
    float wheelMass = 20;        // spin inertia while off the ground
    float motorTorque = 0;
    float brakeTorque = 0;
    float steerAngle = 0;        // degrees, positive turns right
    float rpm = 0;               // written by the world each step

    ~WheelCollider() override;
    void onEnable() override;
    void onDisable() override;
    bool isGrounded() const { return grounded_; }
    Rigidbody* attachedRigidbody() const { return body_; }
    void getWorldPose(Vec3& position, Quat& rotation) const;
    static void describe(ClassBuilder<WheelCollider>& c);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;
    bool grounded_ = false;
    float compression_ = 0;
    float spinAngle_ = 0;      // degrees
    float angularVelocity_ = 0;  // radians per second
    Vec3 centerWorld_{};
};

// Moves by `move` calls, sliding along colliders; not pushed by the world.
class CharacterController : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;
    float height = 2;
    float slopeLimit = 45;  // degrees: steeper ground does not count as ground
    float skinWidth = 0.02f;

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

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's object
    Rigidbody* rigidbody = nullptr;
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
    Vec2 textureCoord{};  // mesh colliders only; (0, 0) elsewhere
};

namespace Physics {
// Nearest hit along the ray within `maxDistance`; triggers are hit unless
// `hitTriggers` is false.
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity(), bool hitTriggers = true);
Vec3 gravity();
}  // namespace Physics

// The physics module of a run.
class PhysicsWorld : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    static PhysicsWorld* current();

    void physicsStep(double fixedDt) override;
    void sceneUnloading() override;

    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers, RaycastHit& hit,
                 const btCollisionObject* ignore = nullptr);
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);

    // Work of the last step, for the benchmark.
    struct StepStats {
        int triggerPairs = 0;
        int awakeBodies = 0;
        int sleepingBodies = 0;
        int colliders = 0;
        double seconds = 0;  // wall time of the step, contact reports included
    };
    StepStats stats() const;

    // used by the components
    void add(Rigidbody& rb);
    void remove(Rigidbody& rb);
    void add(ShapeCollider& c);
    void remove(ShapeCollider& c);
    void add(WheelCollider& w);
    void remove(WheelCollider& w);
    void add(CharacterController& c);
    void remove(CharacterController& c);
    void add(ParticleSystem& p);
    void remove(ParticleSystem& p);
    void bodyChanged(Rigidbody& rb);  // mass, centre of mass or constraints
    void flush();                     // builds what changed since the last step
    int moveCharacter(CharacterController& cc, Vec3 motion);
    void detach(ShapeCollider& c);  // out of its compound or its own object

    struct Impl;

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
};

}  // namespace tillmark
