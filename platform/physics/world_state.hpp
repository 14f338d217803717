#pragma once
// What the physics module's files share: conversions to Bullet, what a Bullet
// object stands for, the world's private state, and who hears a report.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "platform/physics/physics.hpp"
#include "platform/physics/trigger_overlap.hpp"
#include "platform/physics/wheel_model.hpp"

namespace tillmark {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform pose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// What a Bullet object stands for, in its user index.
enum OwnerKind { kShape = 1, kBody = 2, kCharacter = 3 };

// Broadphase groups: static scenery never pairs with static scenery.
inline constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
inline constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
inline constexpr int kGroupMoving = btBroadphaseProxy::KinematicFilter;
inline constexpr int kMaskAll = btBroadphaseProxy::AllFilter;
inline constexpr int kMaskStatic = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

inline bool isTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Colliders of one body never meet each other.
struct SameBodyFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PhysicsWorld::ColliderSlot {
    Collider* collider = nullptr;
    int slot = -1;  // in the world's collider table
};

// The one place that says which collider a Bullet object stands for. A body's
// compound names its child by index; an index that is not one of its children
// stands for its first.
inline PhysicsWorld::ColliderSlot PhysicsWorld::colliderOf(const btCollisionObject* o, int child) {
    switch (o->getUserIndex()) {
        case kShape: {
            auto* c = static_cast<ShapeCollider*>(o->getUserPointer());
            return {c, c->slot_};
        }
        case kCharacter: {
            auto* c = static_cast<CharacterController*>(o->getUserPointer());
            return {c, c->slot_};
        }
        case kBody: {
            auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
            if (rb->colliders_.empty()) return {};
            std::size_t i = child >= 0 && child < static_cast<int>(rb->colliders_.size()) ? static_cast<std::size_t>(child) : 0;
            return {rb->colliders_[i], rb->colliders_[i]->slot_};
        }
    }
    return {};
}

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    TriggerOverlaps triggerOverlaps{config, dispatcher};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    SameBodyFilter filter;
    WheelModel wheelModel;

    std::vector<Rigidbody*> bodies;
    std::vector<ShapeCollider*> shapes;  // standalone objects: static, triggers, followers
    std::vector<Collider*> slots;        // slot -> collider, for contact pairs
    std::vector<int> freeSlots;
    std::vector<WheelCollider*> wheels;
    std::vector<CharacterController*> characters;
    std::vector<ParticleSystem*> particles;
    std::vector<ShapeCollider*> pendingColliders;
    std::vector<Rigidbody*> pendingBodies;
    std::vector<ShapeCollider*> placing;  // a flush's working lists, kept for their room
    std::vector<Rigidbody*> building;

    // Contact pairs by slots, this step's and the last one's, each sorted once
    // the step's contacts are in. Kept vectors: a step of contacts allocates nothing.
    std::vector<std::uint64_t> triggers, triggersNow;
    std::vector<std::uint64_t> collisions, collisionsNow;

    enum class EventKind { Enter, Stay, Exit, Collide };
    struct Event {
        EventKind kind;
        ObjectId a, b;
        Vec3 point, normal, relativeVelocity;
    };
    std::vector<Event> events;
    double lastStepSeconds = 0;
    // By gather(), for the rays that follow: each solid object, with the grid
    // plane it is when it is one (met square by square).
    struct Gathered {
        btCollisionObject* object;
        const MeshCollider* grid;
    };
    std::vector<Gathered> gathered;
    int restingAtRebuild = 0;  // leaves of Bullet's tree of resting proxies at its last rebuild

    int takeSlot(Collider& c);
    void releaseSlot(int s);
    Collider* slotCollider(int s) const {
        return s >= 0 && s < static_cast<int>(slots.size()) ? slots[static_cast<std::size_t>(s)] : nullptr;
    }
};

// The nearest enabled body at or above an object.
Rigidbody* findBody(GameObject& from);

// A collider that is switched off, inactive or being destroyed says nothing.
inline bool reporting(const Collider* c) { return c && c->isActiveAndEnabled() && !c->gameObject().pendingDestroy(); }

template <class F>
void forScripts(GameObject& o, F&& f) {
    // By index: a callback may add components.
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (c->isScript() && c->isActiveAndEnabled()) f(*static_cast<Script*>(c));
    }
}

}  // namespace tillmark
