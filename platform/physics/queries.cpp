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

// One triangle against a ray in the mesh's frame, worked exactly as Bullet's
// triangle ray test works it (the same products in the same order), so a hit
// found here is the hit Bullet's walk of the mesh reports. `hitFraction` is
// the nearest so far; a nearer hit is reported to `cb`, as Bullet's bridge
// from a mesh to a ray callback does.
void rayOnTriangle(const btVector3 (&tri)[3], int index, const btVector3& from, const btVector3& to,
                   const btCollisionObject* object, const btTransform& objectPose,
                   btCollisionWorld::RayResultCallback& cb, btScalar& hitFraction) {
    const btVector3 v10 = tri[1] - tri[0];
    const btVector3 v20 = tri[2] - tri[0];
    btVector3 normal = v10.cross(v20);
    const btScalar dist = tri[0].dot(normal);
    btScalar distA = normal.dot(from);
    distA -= dist;
    btScalar distB = normal.dot(to);
    distB -= dist;
    if (distA * distB >= btScalar(0)) return;
    const btScalar projLength = distA - distB;
    const btScalar distance = distA / projLength;
    if (!(distance < hitFraction)) return;
    btScalar edgeTolerance = normal.length2();
    edgeTolerance *= btScalar(-0.0001);
    btVector3 point;
    point.setInterpolate3(from, to, distance);
    const btVector3 v0p = tri[0] - point;
    const btVector3 v1p = tri[1] - point;
    if (v0p.cross(v1p).dot(normal) < edgeTolerance) return;
    const btVector3 v2p = tri[2] - point;
    if (v1p.cross(v2p).dot(normal) < edgeTolerance) return;
    if (v2p.cross(v0p).dot(normal) < edgeTolerance) return;
    normal.normalize();
    if (distA <= btScalar(0)) normal = -normal;
    btCollisionWorld::LocalShapeInfo shape;
    shape.m_shapePart = 0;
    shape.m_triangleIndex = index;
    btCollisionWorld::LocalRayResult result(object, &shape, objectPose.getBasis() * normal, distance);
    hitFraction = cb.addSingleResult(result, true);
}

// A ray against a plane laid out as a grid: the triangles of the square it
// crosses instead of a walk of the mesh's tree (a wheel's ray crosses one).
// Only where the crossing lies within Bullet's edge tolerance of a square's
// side do the neighbours get a look; Bullet could then report either side's
// triangle, whose distance can differ in its last bit.
void rayOnGrid(const MeshCollider& mesh, const btVector3& worldFrom, const btVector3& worldTo,
               const btCollisionObject* object, btCollisionWorld::RayResultCallback& cb) {
    const btTransform& pose = object->getWorldTransform();
    const btTransform toLocal = pose.inverse();
    const btVector3 from = toLocal * worldFrom;
    const btVector3 to = toLocal * worldTo;
    // The plane is y = 0 in its own frame: a ray that does not cross it misses.
    if (from.y() * to.y() >= btScalar(0)) return;
    const btScalar t = from.y() / (from.y() - to.y());
    const btVector3 at = from.lerp(to, t);
    btScalar hitFraction = cb.m_closestHitFraction;
    const btScalar before = hitFraction;
    int tris[2];
    Vec3 corners[3];
    auto square = [&](int di, int dj) {
        if (!mesh.gridTriangles(at.x(), at.z(), di, dj, tris)) return;
        for (int tri : tris) {
            mesh.triangleCorners(tri, corners);
            const btVector3 exact[3] = {bt(corners[0]), bt(corners[1]), bt(corners[2])};
            rayOnTriangle(exact, tri, from, to, object, pose, cb, hitFraction);
        }
    };
    square(0, 0);
    if (hitFraction != before) return;
    for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di)
            if (di != 0 || dj != 0) square(di, dj);
}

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
    return fillHit(cb, length, hit, true);
}

void PhysicsWorld::gather(Vec3 boxMin, Vec3 boxMax, const btCollisionObject* ignore) {
    // The solid objects whose bounds meet the box, each looked at once here
    // rather than once a ray.
    struct Collect : btBroadphaseAabbCallback {
        std::vector<Impl::Gathered>& into;
        const btCollisionObject* ignore;
        Collect(std::vector<Impl::Gathered>& list, const btCollisionObject* skip) : into(list), ignore(skip) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o == ignore || isTriggerObject(o)) return true;
            const auto* mesh = o->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE
                                   ? dynamic_cast<const MeshCollider*>(colliderOf(o, -1).collider)
                                   : nullptr;
            into.push_back({o, mesh && mesh->isGrid() ? mesh : nullptr});
            return true;
        }
    };
    flush();
    impl_->gathered.clear();
    Collect c(impl_->gathered, ignore);
    impl_->broadphase.aabbTest(bt(boxMin), bt(boxMax), c);
}

bool PhysicsWorld::raycastGathered(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                                   const btCollisionObject* ignore) {
    Vec3 dir = direction.normalized();
    if (dir.length() == 0 || !(maxDistance > 0) || !std::isfinite(maxDistance)) return false;
    btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
    RayCallback cb(from, to, false, ignore);
    btTransform fromPose(btQuaternion::getIdentity(), from), toPose(btQuaternion::getIdentity(), to);
    // As the world's own ray test visits them: stop once a hit at the start is found.
    for (const Impl::Gathered& g : impl_->gathered) {
        btCollisionObject* o = g.object;
        if (cb.m_closestHitFraction == 0) break;
        if (!cb.needsCollision(o->getBroadphaseHandle())) continue;
        if (g.grid)
            rayOnGrid(*g.grid, from, to, o, cb);
        else
            btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(), cb);
    }
    return fillHit(cb, maxDistance, hit, false);
}

bool PhysicsWorld::fillHit(const RayCallback& cb, float length, RaycastHit& hit, bool textureCoord) {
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
    if (!textureCoord || cb.index < 0) return true;
    if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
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
