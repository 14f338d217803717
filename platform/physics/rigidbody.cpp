// Rigid bodies: the component, its membership of the world, and the Bullet body
// built from its colliders (compound shape, mass, inertia, centre of mass).
#include "platform/physics/rigidbody.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/world_state.hpp"

namespace tillmark {

namespace {

// Unity-like sleep: a body at rest for two seconds stops being simulated.
constexpr float kSleepLinear = 0.1f;   // m/s
constexpr float kSleepAngular = 0.1f;  // rad/s

// Drag (1/s) as Bullet's damping: the share of speed lost in a second.
float dragToDamping(float drag) { return std::clamp(1.0f - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); }

}  // namespace

Rigidbody::Rigidbody() = default;

// A disabled body has already left the world and has a null `world_`, so nothing is removed twice.
// Otherwise it must leave here, before its members are destroyed, because the world holds plain
// pointers to it.
Rigidbody::~Rigidbody() {
    if (world_) world_->remove(*this);
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->remove(*this);
}

// Without a Bullet body the value rests in `pendingVelocity_`. `build` hands it to the new body
// and `remove` saves it back, so speed survives a disable and enable.
Vec3 Rigidbody::velocity() const { return body_ ? fromBt(body_->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::setVelocity(Vec3 v) {
    if (!body_) {
        pendingVelocity_ = v;
        return;
    }
    // The factor is 0 on a frozen axis: with Y frozen, (3, 4, 5) is stored as (3, 0, 5).
    body_->setLinearVelocity(bt(v) * body_->getLinearFactor());
    // Setting zero does not wake a sleeping body; any real speed must, or the sleeper would not
    // move.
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

void Rigidbody::setCenterOfMass(Vec3 local) {
    com_ = local;
    // From now on `build` keeps `com_` instead of overwriting it with the centroid.
    comSet_ = true;
    if (world_) {
        world_->bodyChanged(*this);
        world_->flush();
    }
}

// Scale is left out on purpose: `build` measures the centre in the object's rotated but unscaled
// axes.
Vec3 Rigidbody::worldCenterOfMass() const { return transform().position() + transform().rotation() * com_; }

void Rigidbody::setConstraints(int flags) {
    constraints = flags;
    if (!body_) return;
    using namespace RigidbodyConstraints;
    // Flags 80 (16 + 64, rotation about X and Z) give linear (1, 1, 1) and angular (0, 1, 0): free
    // to move, but able to spin only about Y.
    btVector3 linear(flags & FreezePositionX ? 0 : 1, flags & FreezePositionY ? 0 : 1, flags & FreezePositionZ ? 0 : 1);
    btVector3 angular(flags & FreezeRotationX ? 0 : 1, flags & FreezeRotationY ? 0 : 1, flags & FreezeRotationZ ? 0 : 1);
    body_->setLinearFactor(linear);
    body_->setAngularFactor(angular);
    // A frozen axis also stops moving now, not only from the next push.
    body_->setLinearVelocity(body_->getLinearVelocity() * linear);
    body_->setAngularVelocity(body_->getAngularVelocity() * angular);
    body_->activate();
}

void Rigidbody::setMass(float m) {
    mass = m;
    if (world_) world_->bodyChanged(*this);
}

void Rigidbody::addForce(Vec3 force) {
    // Without a built body the force is dropped, not stored as a velocity would be.
    if (!body_) return;
    body_->applyCentralForce(bt(force));
    body_->activate();
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint) {
    if (!body_) return;
    // Bullet wants the lever arm from the centre of mass in world axes, not the point itself. A
    // force at the centre gives no torque.
    body_->applyForce(bt(force), bt(worldPoint) - body_->getCenterOfMassPosition());
    body_->activate();
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
    if (!body_) return {};
    // Linear velocity plus spin crossed with the arm: spin (0, 2, 0) at an arm of (3, 0, 0) adds
    // (0, 0, -6) m/s.
    return fromBt(body_->getVelocityInLocalPoint(bt(worldPoint) - body_->getCenterOfMassPosition()));
}

bool Rigidbody::isSleeping() const { return body_ && !body_->isActive(); }

void Rigidbody::wakeUp() {
    // Forced, because a plain `activate` does nothing to a kinematic body.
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

void PhysicsWorld::add(Rigidbody& rb) {
    rb.world_ = this;
    impl_->bodies.push_back(&rb);
    impl_->pendingBodies.push_back(&rb);
    // Colliders below it may now belong to it.
    for (Collider* c : impl_->slots)
        if (auto* s = dynamic_cast<ShapeCollider*>(c)) impl_->pendingColliders.push_back(s);
    for (WheelCollider* w : impl_->wheels) {
        Rigidbody* nearest = findBody(w->gameObject());
        if (nearest != &rb) continue;
        // Unlinked from the old body first, so a wheel is in one body's list at a time, and only
        // once even if it was already in this one.
        if (w->body_) std::erase(w->body_->wheels_, w);
        w->body_ = &rb;
        rb.wheels_.push_back(w);
    }
}

void PhysicsWorld::remove(Rigidbody& rb) {
    std::erase(impl_->bodies, &rb);
    std::erase(impl_->pendingBodies, &rb);
    if (rb.body_) {
        // Read before the reset below destroys the body, so a later `build` can resume with the
        // same motion.
        rb.pendingVelocity_ = fromBt(rb.body_->getLinearVelocity());
        rb.pendingAngular_ = fromBt(rb.body_->getAngularVelocity());
        impl_->world.removeRigidBody(rb.body_.get());
    }
    // The body goes before the compound, since it holds a plain pointer to that shape.
    rb.body_.reset();
    rb.compound_.reset();
    for (ShapeCollider* c : rb.colliders_) {
        c->setAttachedRigidbody(nullptr);
        c->mode_ = ShapeCollider::Mode::None;
        impl_->pendingColliders.push_back(c);
    }
    rb.colliders_.clear();
    // Followers become scenery (or join another body) at the next flush.
    std::vector<ShapeCollider*> followers;
    // The compound's own colliders were unattached above, so this finds only the others that still
    // name this body. They are gathered first so that `detach` does not run while the list is
    // walked.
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

// Makes a fresh body from `colliders_`, whose shapes must already exist, and replaces the old one
// while keeping its motion. Nothing is patched in place, since mass, inertia and child offsets all
// depend on the centre of mass.
void PhysicsWorld::build(Rigidbody& rb) {
    Vec3 velocity = rb.pendingVelocity_, angular = rb.pendingAngular_;
    if (rb.body_) {
        velocity = fromBt(rb.body_->getLinearVelocity());
        angular = fromBt(rb.body_->getAngularVelocity());
        impl_->world.removeRigidBody(rb.body_.get());
    }
    Transform& t = rb.transform();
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
    for (ShapeCollider* c : rb.colliders_) {
        // `transformPoint` applies the scale; taking off the position and rotation leaves metres
        // along the body's axes.
        Vec3 at = qi * (c->transform().transformPoint(c->center) - p);
        local.push_back({at, qi * c->transform().rotation()});
        // The floor lets a flat collider still count and keeps the divisor above zero. Volumes 1
        // at x = 0 and 3 at x = 2 put the centre at 6 / 4 = 1.5, so the children sit at -1.5 and
        // 0.5.
        float v = std::max(1e-6f, c->volume(c->transform().lossyScale()));
        centroid += at * v;
        volume += v;
    }
    if (!rb.comSet_) rb.com_ = volume > 0 ? centroid / volume : Vec3{};
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rb.colliders_.size()));
    for (std::size_t i = 0; i < rb.colliders_.size(); ++i)
        compound->addChildShape(pose(local[i].at - rb.com_, local[i].rot), rb.colliders_[i]->shape_.get());
    // Bullet reads mass 0 as immovable by forces, which a kinematic body needs; the floor keeps a
    // dynamic body from becoming that by accident.
    float mass = rb.isKinematic ? 0.0f : std::max(1e-4f, rb.mass);
    btVector3 inertia(0, 0, 0);
    if (!rb.isKinematic) {
        if (compound->getNumChildShapes() > 0)
            compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(mass, mass, mass) * 0.4f;
    }
    // Bullet keeps the old shape's pointer until the body is rebuilt below.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    auto built = std::make_unique<btRigidBody>(info);
    rb.body_.reset();
    rb.compound_ = std::move(compound);
    rb.body_ = std::move(built);
    btRigidBody& b = *rb.body_;
    b.setCenterOfMassTransform(pose(p + q * rb.com_, q));
    b.setUserIndex(kBody);
    b.setUserPointer(&rb);
    // Drag 1 becomes damping 0.632, which leaves 0.368 of the speed after a second.
    b.setDamping(dragToDamping(rb.drag), dragToDamping(rb.angularDrag));
    b.setSleepingThresholds(kSleepLinear, kSleepAngular);
    int flags = b.getCollisionFlags();
    if (rb.isKinematic) {
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setActivationState(DISABLE_DEACTIVATION);
    }
    // Must precede `addRigidBody`, which gives the world's gravity to a dynamic body without this
    // flag.
    if (!rb.useGravity) b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (rb.isKinematic)
        impl_->world.addRigidBody(&b, kGroupMoving, kMaskAll);
    else
        impl_->world.addRigidBody(&b, kGroupDynamic, kMaskAll);
    if (!rb.useGravity) b.setGravity(btVector3(0, 0, 0));
    b.setLinearVelocity(bt(velocity));
    b.setAngularVelocity(bt(angular));
    rb.pendingVelocity_ = {};
    rb.pendingAngular_ = {};
    rb.syncedPosition_ = p;
    rb.syncedRotation_ = q;
    // Last, because it needs `body_` and also strips the frozen axes from the velocity just
    // restored.
    rb.setConstraints(rb.constraints);
}

TILLMARK_REGISTER(Rigidbody);

}  // namespace tillmark
