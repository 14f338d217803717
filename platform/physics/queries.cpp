// Ray casts and gravity, for scripts and for the wheels.
#include "platform/physics/queries.hpp"

#include <cmath>
#include <vector>

#include "platform/physics/world_state.hpp"

namespace tillmark {

// Nearest hit, skipping one object and (if asked) triggers; keeps the triangle
// or compound child that was hit.
struct PhysicsWorld::RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, bool triggers, const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), hitTriggers(triggers), ignore(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignore || (!hitTriggers && isTriggerObject(o))) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    bool hitTriggers;
    const btCollisionObject* ignore;
    int index = -1;  // the triangle of a mesh, the child of a compound
};

namespace {

// Collects the solid objects whose bounds meet a box.
struct Gather : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>& into;
    const btCollisionObject* ignore;
    Gather(std::vector<btCollisionObject*>& list, const btCollisionObject* skip) : into(list), ignore(skip) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o != ignore && !isTriggerObject(o)) into.push_back(o);
        return true;
    }
};

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers, RaycastHit& hit,
                           const btCollisionObject* ignore) {
    flush();
    Vec3 dir = direction.normalized();
    if (dir.length() == 0 || !(maxDistance > 0)) return false;
    // Bullet needs a finite ray; a long one stands for "infinite".
    float length = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    btVector3 from = bt(origin), to = bt(origin + dir * length);
    RayCallback cb(from, to, hitTriggers, ignore);
    impl_->world.rayTest(from, to, cb);
    return fillHit(cb, length, hit);
}

void PhysicsWorld::gather(Vec3 boxMin, Vec3 boxMax, const btCollisionObject* ignore) {
    flush();
    impl_->gathered.clear();
    Gather g(impl_->gathered, ignore);
    impl_->broadphase.aabbTest(bt(boxMin), bt(boxMax), g);
}

bool PhysicsWorld::raycastGathered(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                                   const btCollisionObject* ignore) {
    Vec3 dir = direction.normalized();
    if (dir.length() == 0 || !(maxDistance > 0) || !std::isfinite(maxDistance)) return false;
    btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
    RayCallback cb(from, to, false, ignore);
    btTransform fromPose(btQuaternion::getIdentity(), from), toPose(btQuaternion::getIdentity(), to);
    // As the world's own ray test visits them: stop once a hit at the start is found.
    for (btCollisionObject* o : impl_->gathered) {
        if (cb.m_closestHitFraction == 0) break;
        if (cb.needsCollision(o->getBroadphaseHandle()))
            btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(), cb);
    }
    return fillHit(cb, maxDistance, hit);
}

bool PhysicsWorld::fillHit(const RayCallback& cb, float length, RaycastHit& hit) {
    if (!cb.hasHit()) return false;
    const btCollisionObject* o = cb.m_collisionObject;
    Collider* c = colliderOf(o, cb.index).collider;
    if (!c) return false;
    hit = {};
    hit.collider = c;
    hit.gameObject = &c->gameObject();
    hit.rigidbody = c->attachedRigidbody();
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(cb.m_hitNormalWorld.normalized());
    hit.distance = cb.m_closestHitFraction * length;
    if (auto* mesh = dynamic_cast<MeshCollider*>(c); mesh && cb.index >= 0) {
        btVector3 local = o->getWorldTransform().inverse() * cb.m_hitPointWorld;
        hit.textureCoord = mesh->textureCoordAt(cb.index, fromBt(local));
    }
    return true;
}

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, bool hitTriggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w && w->raycast(origin, direction, maxDistance, hitTriggers, hit);
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

}  // namespace tillmark
