#pragma once
// The physics module of a run: the Bullet world, kept in step with the
// components, and the fixed step that moves it and reports its contacts.
#include <memory>

#include "platform/engine/engine.hpp"
#include "platform/physics/queries.hpp"

class btCollisionObject;

namespace tillmark {

class CharacterController;
class ParticleSystem;
class Rigidbody;
class ShapeCollider;
class WheelCollider;

class PhysicsWorld : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    static PhysicsWorld* current();

    void physicsStep(double fixedDt) override;
    void sceneUnloading() override;

    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers, RaycastHit& hit,
                 const btCollisionObject* ignore = nullptr);
    // Many short rays in one small region (a vehicle's wheels): `gather` finds
    // the solid objects whose bounds meet the box once, and `raycastGathered`
    // tests a ray inside the box against just them, with the answer `raycast`
    // gives without triggers (but no texture coordinate). Good until the world
    // changes (the next step).
    void gather(Vec3 boxMin, Vec3 boxMax, const btCollisionObject* ignore);
    bool raycastGathered(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                         const btCollisionObject* ignore);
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
    // Each part lives in the file of its job (named beside it).
    struct ColliderSlot;
    static ColliderSlot colliderOf(const btCollisionObject* o, int child);  // world_state.hpp
    void syncFromObjects();                                                 // physics_world.cpp
    void syncToObjects();                                                   // physics_world.cpp
    void rebuildRestingTree();                                              // physics_world.cpp
    struct RayCallback;
    bool fillHit(const RayCallback& cb, float length, RaycastHit& hit, bool textureCoord);  // queries.cpp
    void place(ShapeCollider& c);                                           // colliders.cpp
    void build(Rigidbody& rb);                                              // rigidbody.cpp
    void collectContacts();                                                 // contact_reports.cpp
    void reportContacts();                                                  // contact_reports.cpp

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};  // m/s²
};

}  // namespace tillmark
