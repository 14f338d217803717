// The character controller: a kinematic capsule that collides and slides
// when a script moves it, and tells its scripts what it hit.
#include "platform/physics/character_controller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/world_state.hpp"

namespace tillmark {

namespace {

// The character's sweep: solid colliders only, never itself; keeps the
// compound child that was hit.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    // The motion is kept beside the end points because addSingleResult compares it with each
    // surface normal.
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self, const btVector3& motion)
        : ClosestConvexResultCallback(from, to), self_(self), motion_(motion) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Skipping self_ matters because the sweep starts inside the character's own capsule,
        // which would otherwise be hit at once.
        if (o == self_ || isTriggerObject(o)) return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we are leaving do not stop us.
        if (n.dot(motion_) >= 0) return 1;
        // -1 means the hit came without shape details, as from a plain convex shape. The value
        // belongs to the closest hit because each accepted hit overwrites it.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const btCollisionObject* self_;
    btVector3 motion_;
    int child = -1;
};

}  // namespace

// Constructor and destructor are defined in this file because the header only declares the Bullet
// types that the unique_ptr members must be able to delete.
CharacterController::CharacterController() = default;

CharacterController::~CharacterController() {
    // After onDisable world_ is null, so the removal does not happen twice.
    if (world_) world_->remove(*this);
}

void CharacterController::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void CharacterController::onDisable() {
    if (world_) world_->remove(*this);
}

int CharacterController::move(Vec3 motion) {
    if (!world_) {
        // Outside a physics world the motion is applied whole, with no sweep; grounded_ and
        // velocity_ keep their old values.
        transform().setPosition(transform().position() + motion);
        return CollidedNone;
    }
    return world_->moveCharacter(*this, motion);
}

void CharacterController::describe(ClassBuilder<CharacterController>& c) {
    // radius and height are read when the controller is added, so later changes do not reach the
    // existing capsule; center, slopeLimit and skinWidth are read again on each move.
    c.field("isTrigger", &Collider::isTrigger)
        .field("center", &CharacterController::center)
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("skinWidth", &CharacterController::skinWidth);
}

void PhysicsWorld::add(CharacterController& c) {
    c.world_ = this;
    c.slot_ = impl_->takeSlot(c);
    // Bullet's capsule height leaves out the two end caps: height 2 with radius 0.5 gives a
    // cylinder of 1. A height below twice the radius gives 0, which is a sphere.
    float cylinder = std::max(0.0f, c.height - 2 * c.radius);
    c.shape_ = std::make_unique<btCapsuleShape>(c.radius, cylinder);
    c.object_ = std::make_unique<btCollisionObject>();
    c.object_->setCollisionShape(c.shape_.get());
    c.object_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    c.object_->setActivationState(DISABLE_DEACTIVATION);
    c.object_->setUserIndex(kCharacter);
    c.object_->setUserPointer(&c);
    // The pose takes Quat{} instead of the object's rotation, so turning the object does not tilt
    // the capsule.
    c.object_->setWorldTransform(pose(c.transform().transformPoint(c.center), Quat{}));
    impl_->world.addCollisionObject(c.object_.get(), kGroupMoving, kMaskAll);
    impl_->characters.push_back(&c);
}

void PhysicsWorld::remove(CharacterController& c) {
    // The object leaves the world before it is destroyed, and the shape goes last because the
    // object points to it.
    if (c.object_) impl_->world.removeCollisionObject(c.object_.get());
    c.object_.reset();
    c.shape_.reset();
    std::erase(impl_->characters, &c);
    impl_->releaseSlot(c.slot_);
    c.slot_ = -1;
    c.world_ = nullptr;
}

// Works on the capsule's centre and moves the transform by the same offset at the end. A motion of
// 1e-5 or less sweeps nothing, returns CollidedNone and clears grounded_.
int PhysicsWorld::moveCharacter(CharacterController& cc, Vec3 motion) {
    flush();
    int flags = CharacterController::CollidedNone;
    Transform& t = cc.transform();
    Vec3 start = t.position();
    const Vec3 centre = t.transformPoint(cc.center);
    Vec3 at = centre;
    Vec3 remaining = motion;
    float cosSlope = std::cos(cc.slopeLimit * kDeg2Rad);
    auto* convex = static_cast<btConvexShape*>(cc.shape_.get());
    std::vector<ControllerColliderHit> hits;
    // Collide and slide: move to the first contact, then along its surface.
    for (int iteration = 0; iteration < 4 && remaining.length() > 1e-5f; ++iteration) {
        btTransform from = pose(at, Quat{}), to = pose(at + remaining, Quat{});
        SweepCallback cb(from.getOrigin(), to.getOrigin(), cc.object_.get(), bt(remaining));
        // The solid objects whose bounds meet the swept capsule's, then a sweep
        // against each, as Bullet's own sweep does after its ray walk of the
        // tree (a box query walks it more cheaply).
        btVector3 lo, hi, lo2, hi2;
        // The box around both end poses covers the whole straight path, since the capsule does not
        // turn on the way.
        convex->getAabb(from, lo, hi);
        convex->getAabb(to, lo2, hi2);
        lo.setMin(lo2);
        hi.setMax(hi2);
        gather(fromBt(lo), fromBt(hi), cc.object_.get());
        for (const Impl::Gathered& g : impl_->gathered) {
            btCollisionObject* o = g.object;
            // Nothing can be nearer than a hit at fraction 0, so the other candidates are skipped.
            if (cb.m_closestHitFraction == 0) break;
            if (cb.needsCollision(o->getBroadphaseHandle()))
                btCollisionWorld::objectQuerySingle(convex, from, to, o, o->getCollisionShape(), o->getWorldTransform(), cb, 0);
        }
        if (!cb.hasHit()) {
            at += remaining;
            break;
        }
        float len = remaining.length();
        // Stops skinWidth short of the contact, measured along the path. The clamp keeps a contact
        // nearer than that from pushing the character backwards.
        float travel = std::max(0.0f, cb.m_closestHitFraction * len - cc.skinWidth);
        Vec3 dir = remaining / len;
        at += dir * travel;
        Vec3 n = fromBt(cb.m_hitNormalWorld).normalized();
        // With slopeLimit 45 the limit is about 0.707, so a steeper surface counts as a side.
        // Flags add up over the iterations, so one move can report both ground and wall.
        if (n.y >= cosSlope)
            flags |= CharacterController::CollidedBelow;
        else if (n.y <= -0.7f)
            flags |= CharacterController::CollidedAbove;
        else
            flags |= CharacterController::CollidedSides;
        if (Collider* other = colliderOf(cb.m_hitCollisionObject, cb.child).collider) hits.push_back({other, &other->gameObject(), fromBt(cb.m_hitPointWorld), n, dir});
        Vec3 rest = dir * (len - travel);
        // Removes the part of the rest that points into the surface. Motion (0.3, -0.4, 0) meeting
        // a floor at fraction 0.5 travels 0.25 - 0.02 = 0.23; the rest (0.162, -0.216, 0) becomes
        // (0.162, 0, 0) for the next sweep.
        remaining = rest - n * Vec3::dot(rest, n);
    }
    t.setPosition(start + (at - centre));
    cc.object_->setWorldTransform(pose(at, Quat{}));
    // Moving the object does not update its bounds in the broadphase by itself; later queries
    // would look for it at the old place.
    impl_->world.updateSingleAabb(cc.object_.get());
    cc.grounded_ = (flags & CharacterController::CollidedBelow) != 0;
    double dt = Time::deltaTime();
    // This is the distance really covered, not the one asked for, and zero when no time has
    // passed.
    cc.velocity_ = dt > 0 ? (t.position() - start) / static_cast<float>(dt) : Vec3{};
    // Scripts are told last, when position, grounded_ and velocity_ are settled. The list is
    // local, so a handler that calls move again does not disturb it. A collider met in two
    // iterations is reported twice.
    for (const ControllerColliderHit& h : hits) {
        if (!reporting(h.collider)) continue;
        forScripts(cc.gameObject(), [&](Script& s) { s.onControllerColliderHit(h); });
    }
    return flags;
}

TILLMARK_REGISTER(CharacterController);

}  // namespace tillmark
