// Ray casts and gravity, for scripts and for the wheels.
#include "platform/physics/queries.hpp"

#include <cmath>

#include "platform/physics/world_state.hpp"

namespace tillmark {

namespace {

// Nearest hit, skipping one object and (if asked) triggers; keeps the triangle
// or compound child that was hit.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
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
