// The world's bookkeeping: its lifetime, the collider table, flushing what
// changed, keeping Bullet and the objects in step, and the order of one step.
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/engine/modules.hpp"
#include "platform/physics/particles.hpp"
#include "platform/physics/world_state.hpp"

namespace tillmark {

namespace {

PhysicsWorld* g_world = nullptr;

bool samePose(Vec3 a, Quat qa, Vec3 b, Quat qb) { return a == b && qa.x == qb.x && qa.y == qb.y && qa.z == qb.z && qa.w == qb.w; }

Rigidbody* bodyOf(const btCollisionObject* o) {
    switch (o->getUserIndex()) {
        case kBody: return static_cast<Rigidbody*>(o->getUserPointer());
        case kShape: return static_cast<ShapeCollider*>(o->getUserPointer())->attachedRigidbody();
        default: return nullptr;
    }
}

}  // namespace

bool SameBodyFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    Rigidbody* ra = bodyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    Rigidbody* rb = bodyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    return !ra || ra != rb;
}

Rigidbody* findBody(GameObject& from) {
    for (GameObject* o = &from; o; o = o->parent())
        if (auto* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

// --- the collider table: contact pairs name colliders by slot

int PhysicsWorld::Impl::takeSlot(Collider& c) {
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

void PhysicsWorld::Impl::releaseSlot(int s) {
    if (s < 0) return;
    slots[static_cast<std::size_t>(s)] = nullptr;
    freeSlots.push_back(s);
    // A collider that goes away stops reporting: its pairs end without an exit.
    auto purge = [s](std::vector<std::uint64_t>& pairs) {
        std::erase_if(pairs, [s](std::uint64_t key) {
            return static_cast<int>(key >> 32) == s || static_cast<int>(key & 0xffffffffu) == s;
        });
    };
    purge(triggers);
    purge(collisions);
}

// --- the world

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(bt(gravity_));
    impl_->world.setForceUpdateAllAabbs(false);
    // A moving proxy's place in Bullet's tree is stretched a quarter of its size
    // the way it moves, so a vehicle is re-sorted (and its new pairs looked for)
    // every few steps rather than every step.
    impl_->broadphase.m_prediction = 0.25f;
    impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
    g_world = this;
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world let go of it.
    for (Rigidbody* rb : impl_->bodies) {
        if (rb->body_) impl_->world.removeRigidBody(rb->body_.get());
        rb->body_.reset();
        rb->compound_.reset();
        rb->colliders_.clear();
        rb->wheels_.clear();
        rb->world_ = nullptr;
    }
    for (Collider* c : impl_->slots) {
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
    for (Rigidbody* rb : impl_->bodies)
        if (rb->body_ && rb->useGravity) rb->body_->setGravity(bt(g));
}

void PhysicsWorld::sceneUnloading() {
    impl_->triggers.clear();
    impl_->collisions.clear();
}

void PhysicsWorld::add(ParticleSystem& p) { impl_->particles.push_back(&p); }
void PhysicsWorld::remove(ParticleSystem& p) { std::erase(impl_->particles, &p); }

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    if (rb.world_) impl_->pendingBodies.push_back(&rb);
}

void PhysicsWorld::flush() {
    Impl& m = *impl_;
    if (m.pendingColliders.empty() && m.pendingBodies.empty()) return;

    // Colliders first: one that joins or leaves a compound marks its body.
    // The pending lists swap with kept ones, so a flush allocates nothing
    // (taken out while in use: placing a body may flush again).
    std::vector<ShapeCollider*> colliders = std::exchange(m.placing, {});
    colliders.swap(m.pendingColliders);
    std::sort(colliders.begin(), colliders.end());
    colliders.erase(std::unique(colliders.begin(), colliders.end()), colliders.end());
    for (ShapeCollider* c : colliders)
        if (c->world_) place(*c);
    colliders.clear();
    m.placing = std::move(colliders);

    std::vector<Rigidbody*> bodies = std::exchange(m.building, {});
    bodies.swap(m.pendingBodies);
    std::sort(bodies.begin(), bodies.end());
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    for (Rigidbody* rb : bodies)
        if (rb->world_) build(*rb);
    bodies.clear();
    m.building = std::move(bodies);
}

// Scripts may have moved objects since the last step: the world follows.
void PhysicsWorld::syncFromObjects() {
    Impl& m = *impl_;
    // Transform versions tell what moved, so scenery at rest costs nothing.
    for (Rigidbody* rb : m.bodies) {
        if (!rb->body_) continue;
        Transform& t = rb->transform();
        if (t.version() == rb->syncedVersion_) continue;
        rb->syncedVersion_ = t.version();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (samePose(p, q, rb->syncedPosition_, rb->syncedRotation_)) continue;
        rb->body_->setCenterOfMassTransform(pose(p + q * rb->com_, q));
        rb->body_->activate(true);
        m.world.updateSingleAabb(rb->body_.get());
        rb->syncedPosition_ = p;
        rb->syncedRotation_ = q;
    }
    for (ShapeCollider* c : m.shapes) {
        Transform& t = c->transform();
        if (t.version() == c->syncedVersion_) continue;
        c->syncedVersion_ = t.version();
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (samePose(p, q, c->syncedPosition_, c->syncedRotation_)) continue;
        c->object_->setWorldTransform(pose(t.transformPoint(c->center), q));
        // A follower is awake, and the step updates the bounds of what is awake.
        if (!c->object_->isActive()) m.world.updateSingleAabb(c->object_.get());
        c->syncedPosition_ = p;
        c->syncedRotation_ = q;
    }
}

// Scenery joins Bullet's tree of resting proxies one insert at a time, which
// leaves the tree deep once a level's colliders are in; rebuilt top down when
// it has grown by a good share, every ray and sweep through it stays short.
void PhysicsWorld::rebuildRestingTree() {
    constexpr int kGrowth = 32;
    btDbvt& resting = impl_->broadphase.m_sets[1];
    int& atRebuild = impl_->restingAtRebuild;
    if (resting.m_leaves < atRebuild) atRebuild = resting.m_leaves;
    if (resting.m_leaves < atRebuild + kGrowth) return;
    resting.optimizeTopDown(8);
    atRebuild = resting.m_leaves;
}

// Moved bodies carry their objects.
void PhysicsWorld::syncToObjects() {
    for (Rigidbody* rb : impl_->bodies) {
        if (!rb->body_ || rb->isKinematic || !rb->body_->isActive()) continue;
        const btTransform& tr = rb->body_->getWorldTransform();
        Quat q = fromBt(tr.getRotation()).normalized();
        Vec3 p = fromBt(tr.getOrigin()) - q * rb->com_;
        Transform& t = rb->transform();
        t.setPosition(p);
        t.setRotation(q);
        rb->syncedPosition_ = t.position();
        rb->syncedRotation_ = t.rotation();
        rb->syncedVersion_ = t.version();
    }
}

void PhysicsWorld::physicsStep(double fixedDt) {
    Impl& m = *impl_;
    const auto began = std::chrono::steady_clock::now();
    const float dt = static_cast<float>(fixedDt);
    flush();
    syncFromObjects();
    // Wheels push their bodies before the step.
    for (Rigidbody* rb : m.bodies)
        if (rb->body_ && !rb->isKinematic && !rb->wheels_.empty())
            m.wheelModel.step(*this, *rb->body_, rb->transform(), rb->wheels_, dt);
    m.world.stepSimulation(dt, 0, dt);
    rebuildRestingTree();
    syncToObjects();
    collectContacts();
    reportContacts();
    for (std::size_t i = 0; i < m.particles.size(); ++i) m.particles[i]->simulate(dt);
    m.lastStepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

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

// Physics joins every run before the UI's input step and the store's flush.
[[maybe_unused]] static const bool physicsModule =
    registerModule(10, [](Engine& engine, const RunOptions&) -> std::unique_ptr<EngineModule> {
        return std::make_unique<PhysicsWorld>(engine);
    });

}  // namespace tillmark
