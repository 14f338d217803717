/*
 * Runs bodies, colliders, wheels and characters on a Bullet world. Enabled shape colliders and
 * bodies wait in queues until flush() builds their Bullet objects, colliders before bodies.
 * Queries, character moves and the step call flush() first, so they see pending changes.
 * physicsStep() copies poses changed by scripts into Bullet, applies wheel impulses, steps, copies
 * awake bodies back, and compares the contact pairs with the last step's to report them to
 * scripts. Slots tie colliders to pair keys, and synced poses tell a script's move from the
 * solver's.
 */
#include "platform/physics/physics.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/modules.hpp"
#include "platform/physics/particles.hpp"

namespace tillmark {

namespace {

// What current() hands out. The newest world takes this place, and a world being destroyed clears
// it only if it still holds it.
PhysicsWorld* g_world = nullptr;

// What a Bullet object stands for, in its user index.
enum OwnerKind { kShape = 1, kBody = 2, kCharacter = 3 };

// Broadphase groups: static scenery never pairs with static scenery.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupMoving = btBroadphaseProxy::KinematicFilter;
constexpr int kMaskAll = btBroadphaseProxy::AllFilter;
constexpr int kMaskStatic = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

// Unity-like sleep: a body at rest for two seconds stops being simulated.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Wheels cancel a share of the slip each step: all four correcting the whole of
// it at once overshoots and the body rocks.
constexpr float kGripRelaxation = 0.5f;

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform pose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// Exact comparison on purpose: a pose counts as moved when any component differs, however little,
// from the one last exchanged with Bullet.
bool samePose(Vec3 a, Quat qa, Vec3 b, Quat qb) { return a == b && qa.x == qb.x && qa.y == qb.y && qa.z == qb.z && qa.w == qb.w; }

// The rigid body behind a Bullet object: itself for a body, the attached one for a standalone
// shape, null for a character. The user index must be checked before the user pointer is cast,
// because the pointer's type depends on it.
Rigidbody* bodyOf(const btCollisionObject* o) {
    switch (o->getUserIndex()) {
        case kBody: return static_cast<Rigidbody*>(o->getUserPointer());
        case kShape: return static_cast<ShapeCollider*>(o->getUserPointer())->attachedRigidbody();
        default: return nullptr;
    }
}

bool isTriggerObject(const btCollisionObject* o) { return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0; }

// Colliders of one body never meet each other.
struct SameBodyFilter : btOverlapFilterCallback {
    // An overlap filter callback replaces Bullet's own group and mask test, so that test is
    // repeated here first. Objects without a body pass the second test; a trigger riding on a body
    // is refused against that same body.
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        Rigidbody* ra = bodyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
        Rigidbody* rb = bodyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
        return !ra || ra != rb;
    }
};

// One key for a pair whichever way round it comes: slots (5, 2) and (2, 5) both put 2 in the high
// 32 bits and 5 in the low ones. The step unpacks the key the same way to find the colliders of an
// ended pair.
std::uint64_t pairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

template <class F>
void forScripts(GameObject& o, F&& f) {
    // By index: a callback may add components.
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        // The enabled state is read just before each call, so a script switched off by an earlier
        // one in the list is passed over.
        if (c->isScript() && c->isActiveAndEnabled()) f(*static_cast<Script*>(c));
    }
}

// The test for taking part in a report: present, enabled, and not on an object already waiting to
// be destroyed. It is repeated between callbacks because any of them can change the answer.
bool reporting(const Collider* c) {
    return c && c->isActiveAndEnabled() && !c->gameObject().pendingDestroy();
}

// The nearest enabled body on the object itself or up its parents. A disabled body is passed over,
// so colliders below it can belong to one further up.
Rigidbody* findBody(GameObject& from) {
    for (GameObject* o = &from; o; o = o->parent())
        if (auto* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

// Bullet scales velocity by (1 - damping) to the power dt, so this makes the decay exp(-drag *
// dt). A drag of 1 gives a damping of about 0.632 and leaves about 37% of the speed after one
// second. Negative drag counts as none.
float dragToDamping(float drag) { return std::clamp(1.0f - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); }

}  // namespace

// --- the world's private state

struct PhysicsWorld::Impl {
    // The world below is built from pointers to these four members. They must stay declared before
    // it, so that they are constructed earlier and destroyed later.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    SameBodyFilter filter;

    std::vector<Rigidbody*> bodies;
    std::vector<ShapeCollider*> shapes;  // standalone objects: static, triggers, followers
    // A released slot holds null until it is taken again, so a walk over this list must expect
    // null entries.
    std::vector<Collider*> slots;        // slot -> collider, for contact pairs
    std::vector<int> freeSlots;
    std::vector<WheelCollider*> wheels;
    std::vector<CharacterController*> characters;
    std::vector<ParticleSystem*> particles;
    // Work for the next flush(). The same pointer may be queued several times, as flush() removes
    // duplicates, but whoever leaves the world must be taken out of its queue.
    std::vector<ShapeCollider*> pendingColliders;
    std::vector<Rigidbody*> pendingBodies;

    // Pairs touching in the last finished step and in the one being collected, keyed by pairKey().
    // The two are swapped at the end of collection.
    std::unordered_set<std::uint64_t> triggers, triggersNow;
    std::unordered_set<std::uint64_t> collisions, collisionsNow;

    enum class EventKind { Enter, Stay, Exit, Collide };
    // Colliders are kept by id, not by pointer, because scripts run while the list is worked
    // through and may destroy them. The normal and relative velocity are stored as seen from a.
    struct Event {
        EventKind kind;
        ObjectId a, b;
        Vec3 point, normal, relativeVelocity;
    };
    std::vector<Event> events;
    double lastStepSeconds = 0;

    // Reuses the slot freed last before growing the list, so slot numbers stay small and dense.
    int takeSlot(Collider& c) {
        int s;
        if (!freeSlots.empty()) {
            s = freeSlots.back();
            freeSlots.pop_back();
            slots[static_cast<std::size_t>(s)] = &c;
        } else {
            s = static_cast<int>(slots.size());
            slots.push_back(&c);
        }
        return s;
    }

    // Forgetting the pairs also protects the slot's next owner. If slot 3 were freed with the pair
    // (3, 7) still stored, a new collider in slot 3 touching 7 would get a stay without an enter.
    // A negative slot means none was held.
    void releaseSlot(int s) {
        if (s < 0) return;
        slots[static_cast<std::size_t>(s)] = nullptr;
        freeSlots.push_back(s);
        // A collider that goes away stops reporting: its pairs end without an exit.
        auto purge = [s](std::unordered_set<std::uint64_t>& set) {
            for (auto it = set.begin(); it != set.end();) {
                int a = static_cast<int>(*it >> 32), b = static_cast<int>(*it & 0xffffffffu);
                it = (a == s || b == s) ? set.erase(it) : std::next(it);
            }
        };
        purge(triggers);
        purge(collisions);
    }

    Collider* slotCollider(int s) const { return s >= 0 && s < static_cast<int>(slots.size()) ? slots[static_cast<std::size_t>(s)] : nullptr; }
};

// --- the world

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(bt(gravity_));
    // Bullet then refreshes bounds for active objects only. Whatever is moved by hand while
    // inactive, such as scenery, needs its own updateSingleAabb() call.
    impl_->world.setForceUpdateAllAabbs(false);
    impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
    g_world = this;
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world let go of it.
    for (Rigidbody* rb : impl_->bodies) {
        // The body leaves the Bullet world before it is freed, and is freed before the compound
        // shape it points to.
        if (rb->body_) impl_->world.removeRigidBody(rb->body_.get());
        rb->body_.reset();
        rb->compound_.reset();
        rb->colliders_.clear();
        rb->wheels_.clear();
        // With no world set, the component's own destructor and onDisable() will not call back
        // into this destroyed world.
        rb->world_ = nullptr;
    }
    for (Collider* c : impl_->slots) {
        // Slots hold shapes and characters as well as nulls. A dynamic_cast of null gives null, so
        // empty slots fall through both branches.
        if (auto* s = dynamic_cast<ShapeCollider*>(c)) {
            if (s->object_) impl_->world.removeCollisionObject(s->object_.get());
            s->object_.reset();
            s->shape_.reset();
            s->world_ = nullptr;
            s->slot_ = -1;
            s->setAttachedRigidbody(nullptr);
        } else if (auto* cc = dynamic_cast<CharacterController*>(c)) {
            if (cc->object_) impl_->world.removeCollisionObject(cc->object_.get());
            cc->object_.reset();
            cc->world_ = nullptr;
            cc->slot_ = -1;
        }
    }
    for (WheelCollider* w : impl_->wheels) {
        w->world_ = nullptr;
        w->body_ = nullptr;
    }
    for (ParticleSystem* p : impl_->particles) p->detachWorld();
    if (g_world == this) g_world = nullptr;
}

PhysicsWorld* PhysicsWorld::current() { return g_world; }

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    impl_->world.setGravity(bt(g));
    // Bullet passes a new world gravity on to active bodies only. This loop reaches the sleeping
    // ones too, and leaves out bodies that opted out of gravity.
    for (Rigidbody* rb : impl_->bodies)
        if (rb->body_ && rb->useGravity) rb->body_->setGravity(bt(g));
}

// Drops the remembered pairs, so the next step sends no exits for pairs that ended with the scene.
void PhysicsWorld::sceneUnloading() {
    impl_->triggers.clear();
    impl_->collisions.clear();
}

// Registers the body and queues it; the Bullet body is made by the next flush(). Every shape
// collider is queued as well, and flush() passes quickly over those whose owner turns out
// unchanged.
void PhysicsWorld::add(Rigidbody& rb) {
    rb.world_ = this;
    impl_->bodies.push_back(&rb);
    impl_->pendingBodies.push_back(&rb);
    // Colliders below it may now belong to it.
    for (Collider* c : impl_->slots)
        if (auto* s = dynamic_cast<ShapeCollider*>(c)) impl_->pendingColliders.push_back(s);
    // A wheel goes to its nearest enabled body, so a body added between a wheel and its former
    // owner takes the wheel over. Erasing first keeps the wheel from being listed twice.
    for (WheelCollider* w : impl_->wheels) {
        Rigidbody* nearest = findBody(w->gameObject());
        if (nearest != &rb) continue;
        if (w->body_) std::erase(w->body_->wheels_, w);
        w->body_ = &rb;
        rb.wheels_.push_back(w);
    }
}

// Takes the body out and sets its parts free. Colliders and followers are queued again, so the
// next flush() makes them scenery or gives them to another body further up.
void PhysicsWorld::remove(Rigidbody& rb) {
    std::erase(impl_->bodies, &rb);
    std::erase(impl_->pendingBodies, &rb);
    if (rb.body_) {
        // The speeds are kept as pending values, so a body that is switched off and on again
        // carries on with the motion it had.
        rb.pendingVelocity_ = fromBt(rb.body_->getLinearVelocity());
        rb.pendingAngular_ = fromBt(rb.body_->getAngularVelocity());
        impl_->world.removeRigidBody(rb.body_.get());
    }
    rb.body_.reset();
    rb.compound_.reset();
    for (ShapeCollider* c : rb.colliders_) {
        c->setAttachedRigidbody(nullptr);
        // The compound is already gone, so the collider has no place left to be removed from. Mode
        // None makes flush() build it anew instead of taking it as unchanged.
        c->mode_ = ShapeCollider::Mode::None;
        impl_->pendingColliders.push_back(c);
    }
    rb.colliders_.clear();
    // Followers become scenery (or join another body) at the next flush.
    std::vector<ShapeCollider*> followers;
    // Collected into a separate list first, because detach() erases from shapes and would upset a
    // loop running over it.
    for (ShapeCollider* s : impl_->shapes)
        if (s->attachedRigidbody() == &rb) followers.push_back(s);
    for (ShapeCollider* s : followers) {
        detach(*s);
        impl_->pendingColliders.push_back(s);
    }
    for (WheelCollider* w : rb.wheels_) w->body_ = nullptr;
    rb.wheels_.clear();
    rb.world_ = nullptr;
}

// The slot is taken at once, but the shape waits for flush(), when the body it belongs to can be
// looked up.
void PhysicsWorld::add(ShapeCollider& c) {
    c.world_ = this;
    c.slot_ = impl_->takeSlot(c);
    impl_->pendingColliders.push_back(&c);
}

// The collider is detached while its shape still exists, since the Bullet object or the body's
// compound points to that shape. Releasing the slot then ends its contact pairs.
void PhysicsWorld::remove(ShapeCollider& c) {
    std::erase(impl_->pendingColliders, &c);
    detach(c);
    c.shape_.reset();
    impl_->releaseSlot(c.slot_);
    c.slot_ = -1;
    c.world_ = nullptr;
}

// Undoes what flush() set up, by mode: a standalone object leaves the Bullet world, while a
// compound child leaves its body's shape. The collider keeps its slot and shape, so it can be
// placed again.
void PhysicsWorld::detach(ShapeCollider& c) {
    if (c.object_) {
        impl_->world.removeCollisionObject(c.object_.get());
        c.object_.reset();
        std::erase(impl_->shapes, &c);
    } else if (Rigidbody* rb = c.mode_ == ShapeCollider::Mode::Compound ? c.attachedRigidbody() : nullptr) {
        // Out of the compound at once, so the body never holds a dead shape.
        auto it = std::find(rb->colliders_.begin(), rb->colliders_.end(), &c);
        if (it != rb->colliders_.end()) {
            // The position in colliders_ is also the child index in the compound. With A, B, C in
            // both, removing A leaves C, B in both, and ray hits and contacts still find the right
            // collider.
            int index = static_cast<int>(it - rb->colliders_.begin());
            if (rb->compound_ && index < rb->compound_->getNumChildShapes()) rb->compound_->removeChildShapeByIndex(index);
            // Bullet moves the last child into the gap; keep the list in step.
            *it = rb->colliders_.back();
            rb->colliders_.pop_back();
            // Losing a child shifts the automatic centre of mass and the inertia, so the body has
            // to be rebuilt.
            impl_->pendingBodies.push_back(rb);
        }
    }
    c.mode_ = ShapeCollider::Mode::None;
    c.setAttachedRigidbody(nullptr);
}

void PhysicsWorld::add(WheelCollider& w) {
    w.world_ = this;
    impl_->wheels.push_back(&w);
    w.body_ = findBody(w.gameObject());
    // A body not yet in the world is only remembered here. Its own add() puts the wheel on the
    // list, so the order in which the two are enabled does not matter.
    if (w.body_ && w.body_->world_) w.body_->wheels_.push_back(&w);
}

void PhysicsWorld::remove(WheelCollider& w) {
    std::erase(impl_->wheels, &w);
    if (w.body_) std::erase(w.body_->wheels_, &w);
    w.body_ = nullptr;
    w.world_ = nullptr;
}

// Characters skip the queue and enter the Bullet world at once, as a kinematic capsule that
// moveCharacter() places. They share the slots with shape colliders, so they can take part in
// trigger pairs.
void PhysicsWorld::add(CharacterController& c) {
    c.world_ = this;
    c.slot_ = impl_->takeSlot(c);
    // Bullet wants the length between the two round caps: a height of 2 with a radius of 0.5
    // leaves 1. A height below two radii gives a plain sphere.
    float cylinder = std::max(0.0f, c.height - 2 * c.radius);
    c.shape_ = std::make_unique<btCapsuleShape>(c.radius, cylinder);
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setCollisionShape(c.shape_.get());
    c.object_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet skips a pair when neither object is active. Staying awake lets the character meet
    // triggers that are themselves asleep.
    c.object_->setActivationState(DISABLE_DEACTIVATION);
    c.object_->setUserIndex(kCharacter);
    c.object_->setUserPointer(&c);
    // The capsule takes its place from the transform but not its rotation, so turning the object
    // does not tilt it.
    c.object_->setWorldTransform(pose(c.transform().transformPoint(c.center), Quat{}));
    impl_->world.addCollisionObject(c.object_.get(), kGroupMoving, kMaskAll);
    impl_->characters.push_back(&c);
}

void PhysicsWorld::remove(CharacterController& c) {
    if (c.object_) impl_->world.removeCollisionObject(c.object_.get());
    c.object_.reset();
    c.shape_.reset();
    std::erase(impl_->characters, &c);
    impl_->releaseSlot(c.slot_);
    c.slot_ = -1;
    c.world_ = nullptr;
}

void PhysicsWorld::add(ParticleSystem& p) { impl_->particles.push_back(&p); }
void PhysicsWorld::remove(ParticleSystem& p) { std::erase(impl_->particles, &p); }

// Asks for a rebuild at the next flush(). A body outside any world needs none, as add() queues it
// when it joins.
void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    if (rb.world_) impl_->pendingBodies.push_back(&rb);
}

// Brings Bullet in line with the queued components. Colliders are placed first because those
// joining or leaving a compound queue their body, and the second half then rebuilds that body in
// the same call. With both queues empty it costs next to nothing, so callers may call it freely.
void PhysicsWorld::flush() {
    Impl& m = *impl_;
    if (m.pendingColliders.empty() && m.pendingBodies.empty()) return;

    // The queue is moved out before the work starts, so that nothing added along the way changes
    // the list being walked.
    std::vector<ShapeCollider*> colliders = std::move(m.pendingColliders);
    m.pendingColliders.clear();
    std::sort(colliders.begin(), colliders.end());
    colliders.erase(std::unique(colliders.begin(), colliders.end()), colliders.end());
    for (ShapeCollider* c : colliders) {
        if (!c->world_) continue;
        Rigidbody* rb = findBody(c->gameObject());
        // An enabled body may not have joined the world yet. The collider stands as scenery until
        // then, and the body's add() queues it again.
        if (rb && !rb->world_) rb = nullptr;
        // Mesh colliders stay scenery: a moving concave shape cannot collide.
        using Mode = ShapeCollider::Mode;
        // Without a body: static. A solid box, sphere or capsule under a body becomes part of its
        // compound. A trigger or a mesh under a body becomes a follower with its own Bullet
        // object.
        Mode mode = !rb ? Mode::Static : (!c->isTrigger && !dynamic_cast<MeshCollider*>(c)) ? Mode::Compound : Mode::Follower;
        if (c->shape_ && mode == c->mode_ && rb == c->attachedRigidbody()) continue;
        detach(*c);
        Vec3 scale = c->transform().lossyScale();
        // Sizes are built from the absolute scale, so an object mirrored with a scale of -1 still
        // gets a shape of positive extent.
        c->shape_ = c->makeShape({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        c->setAttachedRigidbody(rb);
        c->mode_ = mode;
        // A compound child gets no Bullet object of its own; the body collides for it. The body
        // must be rebuilt to include it.
        if (mode == Mode::Compound) {
            rb->colliders_.push_back(c);
            m.pendingBodies.push_back(rb);
            continue;
        }
        c->object_ = std::make_unique<btCollisionObject>();
        c->object_->setCollisionShape(c->shape_.get());
        int flags = c->isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        c->object_->setUserIndex(kShape);
        c->object_->setUserPointer(c);
        // The synced pose is that of the transform, while the Bullet object sits at the collider's
        // centre. physicsStep() compares transforms with transforms, so the two must not be mixed
        // up.
        c->syncedPosition_ = c->transform().position();
        c->syncedRotation_ = c->transform().rotation();
        c->object_->setWorldTransform(pose(c->transform().transformPoint(c->center), c->syncedRotation_));
        if (rb) {
            // A follower: rides along with its body.
            c->object_->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A follower stays active so that Bullet still tests it against sleeping scenery, such
            // as a trigger on a vehicle over static ground.
            c->object_->setActivationState(DISABLE_DEACTIVATION);
            m.world.addCollisionObject(c->object_.get(), kGroupMoving, kMaskAll);
        } else {
            c->object_->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            // Scenery sleeps from the start, which spares Bullet the refresh of its bounds in each
            // step.
            c->object_->setActivationState(ISLAND_SLEEPING);
            m.world.addCollisionObject(c->object_.get(), kGroupStatic, kMaskStatic);
        }
        m.shapes.push_back(c);
    }

    std::vector<Rigidbody*> bodies = std::move(m.pendingBodies);
    m.pendingBodies.clear();
    std::sort(bodies.begin(), bodies.end());
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    for (Rigidbody* rb : bodies) {
        if (!rb->world_) continue;
        // A rebuild must not stop the body: the speeds come from the living Bullet body if there
        // is one, and otherwise from what was set or saved while there was none.
        Vec3 velocity = rb->pendingVelocity_, angular = rb->pendingAngular_;
        if (rb->body_) {
            velocity = fromBt(rb->body_->getLinearVelocity());
            angular = fromBt(rb->body_->getAngularVelocity());
            m.world.removeRigidBody(rb->body_.get());
        }
        Transform& t = rb->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        Quat qi = q.inverse();
        // Children in the body's frame, which Bullet puts at the centre of mass.
        struct Child {
            Vec3 at;
            Quat rot;
        };
        std::vector<Child> local;
        Vec3 centroid{};
        float volume = 0;
        for (ShapeCollider* c : rb->colliders_) {
            // The collider's centre as an offset from the body, turned into the body's own axes.
            // Scale is already contained in it through transformPoint().
            Vec3 at = qi * (c->transform().transformPoint(c->center) - p);
            local.push_back({at, qi * c->transform().rotation()});
            // The floor keeps a flat collider from weighing nothing, so the sum stays above zero
            // whenever there is a collider to divide for.
            float v = std::max(1e-6f, c->volume(c->transform().lossyScale()));
            centroid += at * v;
            volume += v;
        }
        // The mean of the centres weighted by volume: a volume of 3 at x = 0 and one of 1 at x = 4
        // give x = 1. Without colliders it is the body's origin, and a centre set by hand is left
        // alone.
        if (!rb->comSet_) rb->com_ = volume > 0 ? centroid / volume : Vec3{};
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rb->colliders_.size()));
        // Children are added in the order of colliders_, which lets a child index from a ray or
        // contact name its collider. Subtracting the centre of mass puts it at the compound's
        // origin.
        for (std::size_t i = 0; i < rb->colliders_.size(); ++i)
            compound->addChildShape(pose(local[i].at - rb->com_, local[i].rot), rb->colliders_[i]->shape_.get());
        // A mass of zero means immovable to Bullet. That is right for a kinematic body, while a
        // dynamic one is kept just above it.
        float mass = rb->isKinematic ? 0.0f : std::max(1e-4f, rb->mass);
        btVector3 inertia(0, 0, 0);
        if (!rb->isKinematic) {
            if (compound->getNumChildShapes() > 0)
                compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(mass, mass, mass) * 0.4f;
        }
        // Bullet keeps the old shape's pointer until the body is rebuilt below.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        // The old body goes first, because it points to the old compound, which the next line
        // frees.
        rb->body_.reset();
        rb->compound_ = std::move(compound);
        rb->body_ = std::move(body);
        btRigidBody& b = *rb->body_;
        // Bullet's body origin is the centre of mass, not the transform's position. After the step
        // the reverse sum finds the position again.
        b.setCenterOfMassTransform(pose(p + q * rb->com_, q));
        b.setUserIndex(kBody);
        b.setUserPointer(rb);
        b.setDamping(dragToDamping(rb->drag), dragToDamping(rb->angularDrag));
        b.setSleepingThresholds(kSleepLinear, kSleepAngular);
        int flags = b.getCollisionFlags();
        if (rb->isKinematic) {
            b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setActivationState(DISABLE_DEACTIVATION);
        }
        // The flag must be set before the body is added, because adding it gives it the world's
        // gravity otherwise.
        if (!rb->useGravity) b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        if (rb->isKinematic)
            m.world.addRigidBody(&b, kGroupMoving, kMaskAll);
        else
            m.world.addRigidBody(&b, kGroupDynamic, kMaskAll);
        if (!rb->useGravity) b.setGravity(btVector3(0, 0, 0));
        b.setLinearVelocity(bt(velocity));
        b.setAngularVelocity(bt(angular));
        // The saved speeds are used up now; from here on the Bullet body holds the real ones.
        rb->pendingVelocity_ = {};
        rb->pendingAngular_ = {};
        rb->syncedPosition_ = p;
        rb->syncedRotation_ = q;
        // A new Bullet body moves freely on each axis, so the frozen axes are applied again. This
        // also clears the speed along them and wakes the body.
        rb->setConstraints(rb->constraints);
    }
}

namespace {

// Nearest hit, skipping one object and (if asked) triggers; keeps the triangle
// or compound child that was hit.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool triggers, const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), hitTriggers(triggers), ignore(skip) {}
    // Objects are turned away here, before their shapes are tested, so an ignored body or trigger
    // cannot hide what lies behind it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignore || (!hitTriggers && isTriggerObject(o))) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    // Notes the detail Bullet passes along with a hit: a triangle number for a mesh, a child
    // number for a compound. A simple standalone shape brings none and gives -1.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
        index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    bool hitTriggers;
    const btCollisionObject* ignore;
    int part = -1, index = -1;
};

}  // namespace

// Casts a ray and translates Bullet's nearest hit into engine objects. The direction may have any
// length, as only its heading counts. Wheels pass their own body as the object to ignore, so a
// suspension ray does not stop at the vehicle itself.
bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers, RaycastHit& hit,
                           const btCollisionObject* ignore) {
    flush();
    Vec3 dir = direction.normalized();
    // Written as a negated comparison so that a distance that is not a number is turned away too.
    if (dir.length() == 0 || !(maxDistance > 0)) return false;
    // Bullet needs a finite ray; a long one stands for "infinite".
    float length = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    btVector3 from = bt(origin), to = bt(origin + dir * length);
    RayCallback cb(from, to, hitTriggers, ignore);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    const btCollisionObject* o = cb.m_collisionObject;
    hit = {};
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(cb.m_hitNormalWorld.normalized());
    // The fraction runs along the whole ray: 0.25 of a ray of length 10 is a distance of 2.5.
    hit.distance = cb.m_closestHitFraction * length;
    if (o->getUserIndex() == kBody) {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        // For a body the index is the compound child, which matches the position in colliders_.
        if (cb.index >= 0 && cb.index < static_cast<int>(rb->colliders_.size()))
            hit.collider = rb->colliders_[static_cast<std::size_t>(cb.index)];
        hit.rigidbody = rb;
    } else if (o->getUserIndex() == kShape) {
        auto* c = static_cast<ShapeCollider*>(o->getUserPointer());
        hit.collider = c;
        hit.rigidbody = c->attachedRigidbody();
        if (auto* mesh = dynamic_cast<MeshCollider*>(c); mesh && cb.index >= 0) {
            // The texture lookup works in the mesh's own scaled space, so the world position of
            // the hit is taken back through the object's pose.
            btVector3 local = o->getWorldTransform().inverse() * cb.m_hitPointWorld;
            hit.textureCoord = mesh->textureCoordAt(cb.index, fromBt(local));
        }
    } else if (o->getUserIndex() == kCharacter) {
        hit.collider = static_cast<CharacterController*>(o->getUserPointer());
    }
    hit.gameObject = hit.collider ? &hit.collider->gameObject() : nullptr;
    // A hit counts only when a collider could be named for it.
    return hit.collider != nullptr;
}

namespace {

// The character's sweep: solid colliders only, never itself.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self, const btVector3& motion)
        : ClosestConvexResultCallback(from, to), self_(self), motion_(motion) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_ || isTriggerObject(o)) return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we are leaving do not stop us.
        if (n.dot(motion_) >= 0) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const btCollisionObject* self_;
    btVector3 motion_;
};

}  // namespace

// Sweeps the capsule along the motion, slides along what it meets, and returns the sides touched.
// The transform is set once at the end, and scripts hear of the hits only after that, so they see
// the final position.
int PhysicsWorld::moveCharacter(CharacterController& cc, Vec3 motion) {
    flush();
    int flags = CharacterController::CollidedNone;
    Transform& t = cc.transform();
    Vec3 start = t.position();
    Vec3 at = t.transformPoint(cc.center);
    Vec3 remaining = motion;
    float cosSlope = std::cos(cc.slopeLimit * kDeg2Rad);
    auto* convex = static_cast<btConvexShape*>(cc.shape_.get());
    std::vector<ControllerColliderHit> hits;
    // Collide and slide: move to the first contact, then along its surface.
    for (int iteration = 0; iteration < 4 && remaining.length() > 1e-5f; ++iteration) {
        btTransform from = pose(at, Quat{}), to = pose(at + remaining, Quat{});
        SweepCallback cb(from.getOrigin(), to.getOrigin(), cc.object_.get(), bt(remaining));
        impl_->world.convexSweepTest(convex, from, to, cb);
        if (!cb.hasHit()) {
            at += remaining;
            break;
        }
        float len = remaining.length();
        // Stops short of the surface by the skin width, so the next sweep does not begin in
        // contact. A hit halfway along 2 units with a skin of 0.08 travels 0.92; a hit nearer than
        // the skin travels nothing.
        float travel = std::max(0.0f, cb.m_closestHitFraction * len - cc.skinWidth);
        Vec3 dir = remaining / len;
        at += dir * travel;
        Vec3 n = fromBt(cb.m_hitNormalWorld).normalized();
        // The slope limit is compared as a cosine: at 45 degrees, a surface whose normal has a y
        // of about 0.707 or more counts as ground. Normals pointing clearly down are ceilings, and
        // the rest are sides.
        if (n.y >= cosSlope)
            flags |= CharacterController::CollidedBelow;
        else if (n.y <= -0.7f)
            flags |= CharacterController::CollidedAbove;
        else
            flags |= CharacterController::CollidedSides;
        const btCollisionObject* o = cb.m_hitCollisionObject;
        Collider* other = nullptr;
        if (o->getUserIndex() == kShape) other = static_cast<ShapeCollider*>(o->getUserPointer());
        else if (o->getUserIndex() == kCharacter) other = static_cast<CharacterController*>(o->getUserPointer());
        else if (o->getUserIndex() == kBody) {
            auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
            if (!rb->colliders_.empty()) other = rb->colliders_.front();
        }
        if (other) hits.push_back({other, &other->gameObject(), fromBt(cb.m_hitPointWorld), n, dir});
        Vec3 rest = dir * (len - travel);
        // Removes the part of the rest that goes into the surface: (1, -1, 0) left over on a floor
        // with normal (0, 1, 0) becomes (1, 0, 0).
        remaining = rest - n * Vec3::dot(rest, n);
    }
    // The transform has not moved yet, so transformPoint() still gives the starting centre, and
    // the difference is the distance covered by the capsule.
    t.setPosition(start + (at - t.transformPoint(cc.center)));
    cc.object_->setWorldTransform(pose(at, Quat{}));
    // The bounds are refreshed right away, so a ray or another character's sweep before the next
    // step finds this one where it now stands.
    impl_->world.updateSingleAabb(cc.object_.get());
    cc.grounded_ = (flags & CharacterController::CollidedBelow) != 0;
    double dt = Time::deltaTime();
    // Measured from the distance really covered, not from the motion asked for, so walking into a
    // wall shows as no speed. With time stopped it is zero.
    cc.velocity_ = dt > 0 ? (t.position() - start) / static_cast<float>(dt) : Vec3{};
    for (const ControllerColliderHit& h : hits) {
        // A script told of an earlier hit may have switched this collider off.
        if (!reporting(h.collider)) continue;
        forScripts(cc.gameObject(), [&](Script& s) { s.onControllerColliderHit(h); });
    }
    return flags;
}

// One fixed step, in an order that matters: pending changes, poses moved by scripts, wheel
// impulses, the Bullet step, poses back to the transforms, contact reports, particles. Scripts are
// called only from the reports on, when the loops over bodies and shapes are done.
void PhysicsWorld::physicsStep(double fixedDt) {
    Impl& m = *impl_;
    const auto began = std::chrono::steady_clock::now();
    const float dt = static_cast<float>(fixedDt);
    flush();

    // Scripts may have moved objects since the last step: the world follows.
    for (Rigidbody* rb : m.bodies) {
        if (!rb->body_) continue;
        Transform& t = rb->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (samePose(p, q, rb->syncedPosition_, rb->syncedRotation_)) continue;
        rb->body_->setCenterOfMassTransform(pose(p + q * rb->com_, q));
        // Forced awake, since a sleeping body moved by a script would otherwise hang where it was
        // put.
        rb->body_->activate(true);
        // The wheel rays below already search by these bounds, so they cannot wait for the Bullet
        // step.
        m.world.updateSingleAabb(rb->body_.get());
        rb->syncedPosition_ = p;
        rb->syncedRotation_ = q;
    }
    // Scenery and followers. A follower is moved by its body's transform, and the difference is
    // noticed here on the next step.
    for (ShapeCollider* c : m.shapes) {
        Transform& t = c->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (samePose(p, q, c->syncedPosition_, c->syncedRotation_)) continue;
        c->object_->setWorldTransform(pose(t.transformPoint(c->center), q));
        m.world.updateSingleAabb(c->object_.get());
        c->syncedPosition_ = p;
        c->syncedRotation_ = q;
    }

    // Wheels: suspension, drive, brakes and grip, as forces before the step.
    for (Rigidbody* rb : m.bodies) {
        if (!rb->body_ || rb->isKinematic || rb->wheels_.empty()) continue;
        // This reference stays good through the rays below: the flush at the top of the step
        // emptied the queues, so the flush inside raycast() has no body to rebuild.
        btRigidBody& b = *rb->body_;
        bool driven = false;
        for (WheelCollider* w : rb->wheels_) driven = driven || w->motorTorque != 0;
        // Motor torque wakes a parked vehicle. A sleeping one without it is skipped, as suspension
        // impulses are pointless on a body that is not simulated.
        if (driven) b.activate();
        if (!b.isActive()) continue;
        Transform& frame = rb->transform();
        Quat bodyRot = frame.rotation();
        Vec3 up = bodyRot * Vec3{0, 1, 0};
        struct Contact {
            WheelCollider* wheel;
            Vec3 point, normal;
            float load;
        };
        Contact contacts[16];
        int grounded = 0;
        for (WheelCollider* w : rb->wheels_) {
            if (!w->isActiveAndEnabled()) continue;
            Vec3 mount = w->transform().position();
            float reach = w->suspensionDistance + w->radius;
            RaycastHit hit;
            // The suspension ray runs from the mount down the body's own axis, over the spring's
            // travel plus the wheel's radius.
            w->grounded_ = raycast(mount, -up, reach, false, hit, &b);
            float previous = w->compression_;
            if (!w->grounded_) {
                w->compression_ = 0;
                continue;
            }
            // How far the ground pushes the wheel in: with a reach of 0.7 and ground at 0.5, the
            // compression is 0.2. The previous value is needed for the damper, which works on the
            // change per second.
            w->compression_ = std::min(reach, reach - hit.distance);
            float load = w->spring * w->compression_ + w->damper * (w->compression_ - previous) / dt;
            // Clamped at zero because a quickly extending damper can outweigh the spring, and a
            // wheel may push the body off the ground but not pull it down.
            if (grounded < 16) contacts[grounded++] = {w, hit.point, hit.normal, std::max(0.0f, load)};
        }
        btVector3 comWorld = b.getCenterOfMassPosition();
        // Every wheel works from the same velocities, so the order of the wheels
        // does not pull the vehicle to one side.
        btVector3 impulses[16];
        Vec3 headings[16];
        for (int i = 0; i < grounded; ++i) {
            Contact& c = contacts[i];
            WheelCollider& w = *c.wheel;
            btVector3 rel = bt(c.point) - comWorld;
            Vec3 heading = bodyRot * (Quat::angleAxis(w.steerAngle, {0, 1, 0}) * Vec3{0, 0, 1});
            // The steered heading laid flat into the ground's plane, so that drive and grip act
            // along the surface on a slope as well.
            Vec3 fwd = (heading - c.normal * Vec3::dot(heading, c.normal)).normalized();
            Vec3 side = Vec3::cross(c.normal, fwd);
            Vec3 v = fromBt(b.getVelocityInLocalPoint(rel));
            float share = static_cast<float>(grounded);
            // The largest impulse the tyre can pass on in this step, sideways or lengthwise. It
            // grows with the load, so a lightly pressed wheel slips sooner.
            float grip = w.friction * c.load * dt;
            // Sideways: cancel the slide, as far as grip allows.
            float latDenom = b.computeImpulseDenominator(bt(c.point), bt(side));
            // The denominator acts as an inverse mass. For 1000 kg it is about 0.001, so a slide
            // of 2 on four wheels asks for -250 per wheel, together half of the 2000 that would
            // stop it.
            float lat = std::clamp(-kGripRelaxation * Vec3::dot(v, side) / (latDenom * share), -grip, grip);
            // Along: the motor pushes; brakes and rolling resistance oppose the motion without reversing it.
            float longDenom = b.computeImpulseDenominator(bt(c.point), bt(fwd));
            float vLong = Vec3::dot(v, fwd);
            // Torque over radius is the force at the ground, and times dt an impulse: 200 on a
            // radius of 0.4 over 0.02 s gives 10.
            float drive = w.motorTorque / w.radius * dt;
            float resist = (std::max(0.0f, w.brakeTorque) / w.radius + w.rollingResistance * c.load) * dt;
            // The impulse that would take half the rolling speed and cancel the drive. Limiting it
            // to the resistance keeps brakes from pushing backwards: at rest with a drive of 10
            // and a resistance of 4, it is cut from -10 to -4 and 6 remains.
            float ideal = -kGripRelaxation * vLong / (longDenom * share) - drive;
            float along = std::clamp(drive + std::clamp(ideal, -resist, resist), -grip, grip);
            // Grip acts along the ground, but the suspension pushes along the body's own up axis.
            impulses[i] = bt(side * lat + fwd * along) + bt(up * (c.load * dt));
            headings[i] = fwd;
        }
        for (int i = 0; i < grounded; ++i) b.applyImpulse(impulses[i], bt(contacts[i].point) - comWorld);
        for (int i = 0; i < grounded; ++i) {
            btVector3 rel = bt(contacts[i].point) - comWorld;
            // Read after all the impulses are in, so the wheel turns at the speed the ground will
            // really pass under it.
            float rolled = Vec3::dot(fromBt(b.getVelocityInLocalPoint(rel)), headings[i]);
            contacts[i].wheel->angularVelocity_ = rolled / contacts[i].wheel->radius;
        }
        for (WheelCollider* w : rb->wheels_) {
            if (!w->grounded_) {
                // Off the ground the wheel spins up or down against its own inertia.
                float inertia = 0.5f * std::max(0.1f, w->wheelMass) * w->radius * w->radius;
                float omega = w->angularVelocity_ + w->motorTorque / inertia * dt;
                float stop = w->brakeTorque / inertia * dt;
                // Brakes slow the spin to a stop but not through it: a spin of 3 with a braking
                // step of 5 ends at 0, not at -2.
                omega = std::fabs(omega) <= stop ? 0.0f : omega - std::copysign(stop, omega);
                w->angularVelocity_ = omega;
            }
            // Radians per second to turns per minute: 10 becomes about 95.5.
            w->rpm = w->angularVelocity_ * 60.0f / (2 * kPi);
            w->spinAngle_ = wrap360(w->spinAngle_ + w->angularVelocity_ * kRad2Deg * dt);
        }
    }

    // No substeps: Bullet advances by exactly dt in one go, without saving up time of its own.
    m.world.stepSimulation(dt, 0, dt);

    // Moved bodies carry their objects.
    for (Rigidbody* rb : m.bodies) {
        // A kinematic body is led by its transform, not the other way round, and a sleeping body
        // has not moved.
        if (!rb->body_ || rb->isKinematic || !rb->body_->isActive()) continue;
        const btTransform& tr = rb->body_->getWorldTransform();
        Quat q = fromBt(tr.getRotation()).normalized();
        // Takes the centre of mass back out, the reverse of how the body was placed.
        Vec3 p = fromBt(tr.getOrigin()) - q * rb->com_;
        Transform& t = rb->transform();
        t.setPosition(p);
        t.setRotation(q);
        // Read back from the transform instead of using p and q, so that rounding inside it is not
        // mistaken for a script's move on the next step.
        rb->syncedPosition_ = t.position();
        rb->syncedRotation_ = t.rotation();
    }

    // Contacts of this step.
    m.triggersNow.clear();
    m.collisionsNow.clear();
    m.events.clear();
    // The collider behind a Bullet object (a compound's child by index), and its slot.
    auto colliderOf = [](const btCollisionObject* o, int childIndex, int& slot) -> Collider* {
        slot = -1;
        switch (o->getUserIndex()) {
            case kShape: {
                auto* c = static_cast<ShapeCollider*>(o->getUserPointer());
                slot = c->slot_;
                return c;
            }
            case kCharacter: {
                auto* c = static_cast<CharacterController*>(o->getUserPointer());
                slot = c->slot_;
                return c;
            }
            case kBody: {
                auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
                if (rb->colliders_.empty()) return nullptr;
                // An index outside the list falls back to the first collider, so a contact on a
                // body with colliders always has one to name.
                std::size_t i = childIndex >= 0 && childIndex < static_cast<int>(rb->colliders_.size())
                                    ? static_cast<std::size_t>(childIndex)
                                    : 0;
                slot = rb->colliders_[i]->slot_;
                return rb->colliders_[i];
            }
        }
        return nullptr;
    };
    int manifolds = m.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* oa = pm->getBody0();
        const btCollisionObject* ob = pm->getBody1();
        bool trigger = isTriggerObject(oa) || isTriggerObject(ob);
        for (int k = 0; k < pm->getNumContacts(); ++k) {
            const btManifoldPoint& pt = pm->getContactPoint(k);
            // Bullet also keeps points that are near but still apart; those have a positive
            // distance and are not touching.
            if (pt.getDistance() > 0) continue;
            int sa, sb;
            Collider* ca = colliderOf(oa, pt.m_index0, sa);
            Collider* cb = colliderOf(ob, pt.m_index1, sb);
            if (sa < 0 || sb < 0) continue;
            std::uint64_t key = pairKey(sa, sb);
            if (trigger) {
                // Two colliders may share several points, so only the first one that enters the
                // key makes an event. Whether it is an enter or a stay depends on the last step's
                // set.
                if (m.triggersNow.insert(key).second)
                    m.events.push_back({m.triggers.contains(key) ? Impl::EventKind::Stay : Impl::EventKind::Enter,
                                        ca->id(), cb->id(), {}, {}, {}});
            } else if (oa->getUserIndex() != kCharacter && ob->getUserIndex() != kCharacter) {
                // Solid pairs are reported only when they begin, with no stay or exit. Characters
                // are left out here, as moveCharacter() reports their hits.
                if (m.collisionsNow.insert(key).second && !m.collisions.contains(key)) {
                    // A side without a body counts as standing still.
                    Vec3 va{}, vb{};
                    if (auto* r = ca->attachedRigidbody()) va = r->pointVelocity(fromBt(pt.getPositionWorldOnA()));
                    if (auto* r = cb->attachedRigidbody()) vb = r->pointVelocity(fromBt(pt.getPositionWorldOnB()));
                    m.events.push_back({Impl::EventKind::Collide, ca->id(), cb->id(), fromBt(pt.getPositionWorldOnB()),
                                        fromBt(pt.m_normalWorldOnB), va - vb});
                }
            }
        }
    }
    // Trigger pairs of the last step that are absent from this one have ended.
    for (std::uint64_t key : m.triggers) {
        if (m.triggersNow.contains(key)) continue;
        Collider* a = m.slotCollider(static_cast<int>(key >> 32));
        Collider* b = m.slotCollider(static_cast<int>(key & 0xffffffffu));
        if (a && b) m.events.push_back({Impl::EventKind::Exit, a->id(), b->id(), {}, {}, {}});
    }
    // This step's pairs become the last step's. The old ones are cleared when the next collection
    // begins.
    std::swap(m.triggers, m.triggersNow);
    std::swap(m.collisions, m.collisionsNow);

    // Reported after the step, to both sides and their bodies; a collider that
    // was switched off or destroyed by an earlier report says nothing more.
    std::vector<Impl::Event> events = std::move(m.events);
    m.events.clear();
    for (const Impl::Event& e : events) {
        for (int side = 0; side < 2; ++side) {
            auto* self = static_cast<Collider*>(Object::resolve(side == 0 ? e.a : e.b));
            auto* other = static_cast<Collider*>(Object::resolve(side == 0 ? e.b : e.a));
            // Ends the event for both sides, so a collider gone after the first side's scripts ran
            // is not reported the other way round.
            if (!reporting(self) || !reporting(other)) break;
            GameObject* targets[2] = {&self->gameObject(), nullptr};
            // A collider on a child object also reports to its body's object. When both are the
            // same object, it is told once.
            if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
            // Bullet's normal points from b towards a. Flipping it and the velocity for the second
            // side means each script gets a normal pointing towards itself and its own velocity
            // relative to the other.
            Collision col{other, &other->gameObject(), e.point, side == 0 ? e.normal : -e.normal,
                          side == 0 ? e.relativeVelocity : -e.relativeVelocity};
            for (GameObject* target : targets) {
                if (!target) continue;
                forScripts(*target, [&](Script& s) {
                    if (!reporting(other)) return;
                    switch (e.kind) {
                        case Impl::EventKind::Enter: s.onTriggerEnter(*other); break;
                        case Impl::EventKind::Stay: s.onTriggerStay(*other); break;
                        case Impl::EventKind::Exit: s.onTriggerExit(*other); break;
                        case Impl::EventKind::Collide: s.onCollisionEnter(col); break;
                    }
                });
            }
        }
    }
    // Hands the list's memory back for the next step, which clears it before use.
    m.events = std::move(events);

    // By index, because scripts told of particle hits may enable further systems and grow the
    // list.
    for (std::size_t i = 0; i < m.particles.size(); ++i) m.particles[i]->simulate(dt);
    m.lastStepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// Counts taken on request. Colliders include characters, since both hold slots, and the time
// covers the whole last step with its script calls.
PhysicsWorld::StepStats PhysicsWorld::stats() const {
    StepStats s;
    s.triggerPairs = static_cast<int>(impl_->triggers.size());
    for (Rigidbody* rb : impl_->bodies) {
        if (!rb->body_) continue;
        (rb->body_->isActive() ? s.awakeBodies : s.sleepingBodies)++;
    }
    s.colliders = static_cast<int>(impl_->slots.size() - impl_->freeSlots.size());
    s.seconds = impl_->lastStepSeconds;
    return s;
}

// --- Rigidbody

Rigidbody::Rigidbody() = default;

// remove() clears world_, so a body that was already disabled does not leave twice.
Rigidbody::~Rigidbody() {
    if (world_) world_->remove(*this);
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->remove(*this);
}

Vec3 Rigidbody::velocity() const { return body_ ? fromBt(body_->getLinearVelocity()) : pendingVelocity_; }

// Before the Bullet body exists the speed is stored, and flush() hands it over. Frozen axes are
// multiplied by zero, and a speed of zero does not wake a sleeping body.
void Rigidbody::setVelocity(Vec3 v) {
    if (!body_) {
        pendingVelocity_ = v;
        return;
    }
    body_->setLinearVelocity(bt(v) * body_->getLinearFactor());
    if (v.length() > 0) body_->activate();
}

Vec3 Rigidbody::angularVelocity() const { return body_ ? fromBt(body_->getAngularVelocity()) : pendingAngular_; }

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (!body_) {
        pendingAngular_ = w;
        return;
    }
    body_->setAngularVelocity(bt(w) * body_->getAngularFactor());
    if (w.length() > 0) body_->activate();
}

Vec3 Rigidbody::centerOfMass() const {
    // The automatic centre is known once the body is built.
    if (world_) world_->flush();
    return com_;
}

// Fixes the centre in the body's axes and stops flush() from working it out from the colliders.
// The rebuild happens at once, so later forces already act around the new centre.
void Rigidbody::setCenterOfMass(Vec3 local) {
    com_ = local;
    comSet_ = true;
    if (world_) {
        world_->bodyChanged(*this);
        world_->flush();
    }
}

Vec3 Rigidbody::worldCenterOfMass() const { return transform().position() + transform().rotation() * com_; }

// Turns the flags into a factor of 0 or 1 per axis: with position Y frozen, a velocity of (3, 4,
// 5) becomes (3, 0, 5). Without a Bullet body the flags are just stored, and flush() applies them
// later.
void Rigidbody::setConstraints(int flags) {
    constraints = flags;
    if (!body_) return;
    using namespace RigidbodyConstraints;
    btVector3 linear(flags & FreezePositionX ? 0 : 1, flags & FreezePositionY ? 0 : 1, flags & FreezePositionZ ? 0 : 1);
    btVector3 angular(flags & FreezeRotationX ? 0 : 1, flags & FreezeRotationY ? 0 : 1, flags & FreezeRotationZ ? 0 : 1);
    body_->setLinearFactor(linear);
    body_->setAngularFactor(angular);
    // A frozen axis also stops moving now, not only from the next push.
    body_->setLinearVelocity(body_->getLinearVelocity() * linear);
    body_->setAngularVelocity(body_->getAngularVelocity() * angular);
    body_->activate();
}

// The rebuild waits for the next flush(), so several changes in a row cost one.
void Rigidbody::setMass(float m) {
    mass = m;
    if (world_) world_->bodyChanged(*this);
}

void Rigidbody::addForce(Vec3 force) {
    if (!body_) return;
    body_->applyCentralForce(bt(force));
    body_->activate();
}

// Bullet expects the point as an offset from the centre of mass in world axes. A force off the
// centre also turns the body.
void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint) {
    if (!body_) return;
    body_->applyForce(bt(force), bt(worldPoint) - body_->getCenterOfMassPosition());
    body_->activate();
}

// The body's speed plus what its spin adds at that point: a spin of (0, 2, 0) adds (0, 0, -2) one
// unit along x.
Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
    if (!body_) return {};
    return fromBt(body_->getVelocityInLocalPoint(bt(worldPoint) - body_->getCenterOfMassPosition()));
}

bool Rigidbody::isSleeping() const { return body_ && !body_->isActive(); }

void Rigidbody::wakeUp() {
    if (body_) body_->activate(true);
}

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
    c.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints);
}

// --- colliders

ShapeCollider::ShapeCollider() = default;

ShapeCollider::~ShapeCollider() {
    if (world_) world_->remove(*this);
}

void ShapeCollider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void ShapeCollider::onDisable() {
    if (world_) world_->remove(*this);
}

// Bullet takes half extents: a size of 2 by 1 by 4 is passed as 1, 0.5 and 2.
std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vec3 s) const {
    return std::make_unique<btBoxShape>(btVector3(size.x * s.x, size.y * s.y, size.z * s.z) * 0.5f);
}

float BoxCollider::volume(Vec3 s) const { return std::fabs(size.x * s.x * size.y * s.y * size.z * s.z); }

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    c.field("isTrigger", &Collider::isTrigger).field("center", &ShapeCollider::center).field("size", &BoxCollider::size);
}

// A sphere cannot be stretched, so the largest scale counts: a radius of 0.5 under a scale of (1,
// 3, 2) becomes 1.5.
std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vec3 s) const {
    return std::make_unique<btSphereShape>(radius * std::max({s.x, s.y, s.z}));
}

float SphereCollider::volume(Vec3 s) const {
    float r = radius * std::max({s.x, s.y, s.z});
    return 4.0f / 3.0f * kPi * r * r * r;
}

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
    c.field("isTrigger", &Collider::isTrigger).field("center", &ShapeCollider::center).field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vec3 s) const {
    // Direction 0 lies along x, 2 along z, and any other value along y. The length follows the
    // scale of that axis, the radius the larger of the other two: radius 0.5 and height 2 under a
    // scale of (1, 2, 1) give a cylinder of 3 between the caps.
    float along = direction == 0 ? s.x : direction == 2 ? s.z : s.y;
    float across = direction == 0 ? std::max(s.y, s.z) : direction == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
    float r = radius * across;
    float cylinder = std::max(0.0f, height * along - 2 * r);
    if (direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

// Cylinder plus the two caps as one sphere. flush() uses it to weigh this collider when it looks
// for the centre of mass.
float CapsuleCollider::volume(Vec3 s) const {
    float r = radius * std::max({s.x, s.y, s.z});
    float h = height * std::max({s.x, s.y, s.z});
    return kPi * r * r * std::max(0.0f, h - 2 * r) + 4.0f / 3.0f * kPi * r * r * r;
}

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    c.field("isTrigger", &Collider::isTrigger)
        .field("center", &ShapeCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

struct MeshCollider::Mesh {
    std::vector<Vec3> vertices;  // unscaled
    std::vector<Vec2> uvs;
    std::vector<int> indices;
    // Bullet reads this and the indices in place and makes no copy, so both must outlive the shape
    // built from them.
    std::vector<btScalar> scaled;  // what Bullet reads
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<Vec2> uvs, std::vector<int> indices) {
    data_ = std::make_unique<Mesh>();
    data_->vertices = std::move(vertices);
    data_->uvs = std::move(uvs);
    data_->indices = std::move(indices);
    // One texture coordinate per vertex, whatever was passed in, since textureCoordAt() uses the
    // vertex index for both.
    data_->uvs.resize(data_->vertices.size());
}

void MeshCollider::buildFromFields() const {
    auto m = std::make_unique<Mesh>();
    // Adds a rectangle as the triangles a, b, c and a, c, d. Corners are not shared between
    // rectangles, so each one can carry its own texture coordinates.
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud) {
        int base = static_cast<int>(m->vertices.size());
        m->vertices.insert(m->vertices.end(), {a, b, c, d});
        m->uvs.insert(m->uvs.end(), {ua, ub, uc, ud});
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    if (mesh == "box") {
        Vec3 h = size * 0.5f;
        Vec2 u00{0, 0}, u10{1, 0}, u11{1, 1}, u01{0, 1};
        quad({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, u00, u01, u11, u10);      // top
        quad({-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, u00, u10, u11, u01);  // bottom
        quad({-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, u00, u10, u11, u01);      // +z
        quad({h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, u00, u10, u11, u01);  // -z
        quad({h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, u00, u10, u11, u01);      // +x
        quad({-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, u00, u10, u11, u01);  // -x
    } else {
        // Any other name gives a flat grid at height 0, centred on the origin. With 2 segments and
        // a width of 10 the columns begin at x = -5 and x = 0, and the texture spans the grid
        // once.
        int n = std::clamp(segments, 1, 256);
        float sx = size.x, sz = size.z;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                float u0 = static_cast<float>(i) / n, u1 = static_cast<float>(i + 1) / n;
                float v0 = static_cast<float>(j) / n, v1 = static_cast<float>(j + 1) / n;
                auto at = [&](float u, float v) { return Vec3{(u - 0.5f) * sx, 0, (v - 0.5f) * sz}; };
                quad(at(u0, v0), at(u0, v1), at(u1, v1), at(u1, v0), {u0, v0}, {u0, v1}, {u1, v1}, {u1, v0});
            }
    }
    data_ = std::move(m);
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(Vec3 s) const {
    // Geometry given through setMesh() is used as it is; the fields are consulted only when there
    // is none.
    if (!data_ || data_->vertices.empty()) buildFromFields();
    Mesh& m = *data_;
    // Kept for textureCoordAt(), which must scale the corners just as this shape did.
    builtScale_ = s;
    m.scaled.clear();
    for (Vec3 v : m.vertices) m.scaled.insert(m.scaled.end(), {v.x * s.x, v.y * s.y, v.z * s.z});
    m.array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.indices.size() / 3), m.indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(m.vertices.size()), m.scaled.data(), static_cast<int>(3 * sizeof(btScalar)));
    return std::make_unique<btBvhTriangleMeshShape>(m.array.get(), true, true);
}

// flush() never puts a mesh into a compound, so it has no weight in a centre of mass.
float MeshCollider::volume(Vec3) const { return 0; }

Vec2 MeshCollider::textureCoordAt(int tri, Vec3 p) const {
    if (!data_ || tri < 0 || static_cast<std::size_t>(tri) * 3 + 2 >= data_->indices.size()) return {};
    const Mesh& m = *data_;
    auto vert = [&](int k) {
        Vec3 v = m.vertices[static_cast<std::size_t>(m.indices[static_cast<std::size_t>(tri) * 3 + k])];
        return Vec3{v.x * builtScale_.x, v.y * builtScale_.y, v.z * builtScale_.z};
    };
    auto uv = [&](int k) { return m.uvs[static_cast<std::size_t>(m.indices[static_cast<std::size_t>(tri) * 3 + k])]; };
    Vec3 a = vert(0), b = vert(1), c = vert(2);
    // Barycentric weights of the point in the triangle's plane.
    Vec3 e0 = b - a, e1 = c - a, e2 = p - a;
    float d00 = Vec3::dot(e0, e0), d01 = Vec3::dot(e0, e1), d11 = Vec3::dot(e1, e1);
    float d20 = Vec3::dot(e2, e0), d21 = Vec3::dot(e2, e1);
    float den = d00 * d11 - d01 * d01;
    // A triangle without area has no usable weights, so its first corner answers.
    if (std::fabs(den) < 1e-12f) return uv(0);
    // With corners (0,0,0), (1,0,0) and (0,0,1), the point (0.25, 0, 0.5) gets the weights 0.25,
    // 0.25 and 0.5. They sum to 1 and blend the corners' coordinates.
    float wb = (d11 * d20 - d01 * d21) / den, wc = (d00 * d21 - d01 * d20) / den, wa = 1 - wb - wc;
    Vec2 ua = uv(0), ub = uv(1), uc = uv(2);
    return {ua.x * wa + ub.x * wb + uc.x * wc, ua.y * wa + ub.y * wb + uc.y * wc};
}

void MeshCollider::describe(ClassBuilder<MeshCollider>& c) {
    c.field("isTrigger", &Collider::isTrigger)
        .field("center", &ShapeCollider::center)
        .field("mesh", &MeshCollider::mesh)
        .field("size", &MeshCollider::size)
        .field("segments", &MeshCollider::segments);
}

// --- wheels

WheelCollider::~WheelCollider() {
    if (world_) world_->remove(*this);
}

void WheelCollider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void WheelCollider::onDisable() {
    if (world_) world_->remove(*this);
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    Quat bodyRot = body_ ? body_->transform().rotation() : transform().rotation();
    Vec3 up = bodyRot * Vec3{0, 1, 0};
    // The wheel hangs below its mount by the travel not yet used: 0.3 of travel with 0.2
    // compressed puts it 0.1 down, and off the ground it hangs the full 0.3.
    position = transform().position() - up * (suspensionDistance - compression_);
    // Spin is applied innermost, so the axle it turns around is swung by the steering.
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

// --- character controller

CharacterController::CharacterController() = default;

CharacterController::~CharacterController() {
    if (world_) world_->remove(*this);
}

void CharacterController::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void CharacterController::onDisable() {
    if (world_) world_->remove(*this);
}

// Outside a world there is nothing to collide with, so the motion is applied whole and no side is
// reported.
int CharacterController::move(Vec3 motion) {
    if (!world_) {
        transform().setPosition(transform().position() + motion);
        return CollidedNone;
    }
    return world_->moveCharacter(*this, motion);
}

void CharacterController::describe(ClassBuilder<CharacterController>& c) {
    c.field("isTrigger", &Collider::isTrigger)
        .field("center", &CharacterController::center)
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("skinWidth", &CharacterController::skinWidth);
}

// --- queries

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    // Without a world every ray misses.
    return w && w->raycast(origin, direction, maxDistance, hitTriggers, hit);
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::current();
    // Falls back to earth-like gravity when no world is running.
    return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

TILLMARK_REGISTER(Rigidbody);
TILLMARK_REGISTER(BoxCollider);
TILLMARK_REGISTER(SphereCollider);
TILLMARK_REGISTER(CapsuleCollider);
TILLMARK_REGISTER(MeshCollider);
TILLMARK_REGISTER(WheelCollider);
TILLMARK_REGISTER(CharacterController);

// Physics joins every run before the UI's input step and the store's flush.
[[maybe_unused]] static const bool physicsModule =
    registerModule(10, [](Engine& engine, const RunOptions&) -> std::unique_ptr<EngineModule> {
        // Creating the world also makes it the current one, which components then find when they
        // are enabled.
        return std::make_unique<PhysicsWorld>(engine);
    });

}  // namespace tillmark
