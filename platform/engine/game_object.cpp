/*
 * Gives scene objects their place in a tree, and keeps poses and activation consistent as that
 * tree changes. A pose is stored relative to the parent; the world pose is computed on demand and
 * cached against a version number drawn from one shared counter. Activation flows downward: a
 * change of active state or parent ends in refreshActive, which tells the engine, runs component
 * callbacks and then visits the children. While the engine is in a batch, flags still change but
 * callbacks are not run from here.
 */
#include "platform/engine/game_object.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

// --- Transform

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

std::size_t Transform::childCount() const { return owner_.children().size(); }

Transform* Transform::child(std::size_t i) const {
    GameObject* c = owner_.child(i);
    return c ? &c->transform() : nullptr;
}

// With a parent at version 7 and a local version of 5 the result is 7; moving this transform next
// takes a number above both. Asking the parent for its version refreshes the chain up to the root.
std::uint64_t Transform::refreshVersion() const {
    // Every move and every change of parent takes a new number from the counter.
    const Transform* p = parent();
    version_ = p ? std::max(localVersion_, p->version()) : localVersion_;
    versionAt_ = versions_;
    return version_;
}

const Transform::World& Transform::world() const {
    std::uint64_t v = version();
    // worldVersion_ starts at 0 while real versions start at 1, so the first call computes the
    // pose.
    if (worldVersion_ == v) return world_;
    // Worked out the same way every point is, so a cached position is exactly
    // the one transformPoint gives.
    if (Transform* p = parent()) {
        const World& pw = p->world();
        world_.position = p->transformPoint(localPosition_);
        world_.rotation = pw.rotation * localRotation_;
        // Scales multiply axis by axis, so a parent scale of 2 and a local scale of 3 give 6;
        // shear from a rotated child under uneven scale is not represented.
        world_.scale = {pw.scale.x * localScale_.x, pw.scale.y * localScale_.y, pw.scale.z * localScale_.z};
    } else {
        world_ = {localPosition_, localRotation_, localScale_};
    }
    worldVersion_ = v;
    return world_;
}

Vec3 Transform::lossyScale() const { return world().scale; }

// Scale, then rotate, then move, one level at a time up to the root. With scale 2, no rotation and
// position x = 5, a local x of 1 becomes 7.
Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 scaled{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
    Vec3 inParent = localRotation_ * scaled + localPosition_;
    Transform* p = parent();
    return p ? p->transformPoint(inParent) : inParent;
}

// Undoes transformPoint in reverse, starting from the root: x = 7 becomes (7 - 5) / 2 = 1. An axis
// scaled to 0 has no inverse and yields 0 instead of a division by zero.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Transform* p = parent();
    Vec3 inParent = p ? p->inverseTransformPoint(world) : world;
    Vec3 v = localRotation_.inverse() * (inParent - localPosition_);
    auto safe = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
    return {safe(v.x, localScale_.x), safe(v.y, localScale_.y), safe(v.z, localScale_.z)};
}

Vec3 Transform::position() const { return world().position; }

Quat Transform::rotation() const { return world().rotation; }

void Transform::setPosition(Vec3 world) {
    Transform* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

// World rotation is parent * local, so the local part is the parent's inverse times the wanted
// rotation.
void Transform::setRotation(Quat world) {
    Transform* p = parent();
    setLocalRotation(p ? p->rotation().inverse() * world : world);
}

// A local delta is turned by the rotation but not scaled, so its length stays in world units.
void Transform::translate(Vec3 delta, bool worldSpace) {
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::rotate(Vec3 eulerDeg, bool worldSpace) {
    Quat r = Quat::euler(eulerDeg);
    if (worldSpace)
        setRotation(r * rotation());
    else
        setLocalRotation(localRotation_ * r);
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // A target at this very position gives no direction to face, so the rotation is left as it is.
    if (d.length() > 1e-6f) setRotation(Quat::lookRotation(d, up));
}

// --- Component

Component::~Component() = default;

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

// The engine hears of a script's switch even when the object is inactive or a batch is open; the
// callbacks below need neither to hold. live_ is set before each callback, so a nested setEnabled
// sees the new state and onEnable and onDisable stay paired.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_ && isScript()) owner_->engine().scriptSwitched(static_cast<Script&>(*this), on);
    if (!owner_ || !owner_->activeInHierarchy() || owner_->engine().inBatch()) return;
    if (on && !live_) {
        live_ = true;
        onEnable();
    } else if (!on && live_) {
        live_ = false;
        onDisable();
    }
}

// --- Script

Script::~Script() = default;

void Script::scheduleCall(double seconds, void (Script::*method)()) {
    gameObject().engine().scheduleCall(*this, seconds, method);
}

void Script::cancelInvokes() { gameObject().engine().cancelCalls(*this); }

void Script::startSequence(Sequence s) {
    // The body has already run to its first wait; keep it only if it waits.
    if (s.done()) return;
    // An inactive object keeps no sequence: this one is dropped at its first wait.
    if (!gameObject().activeInHierarchy()) return;
    sequences_.push_back(std::move(s));
    gameObject().engine().sequenceStarted(*this);
}

void Script::stopSequences() {
    // A sequence that is running right now is held by the engine, not this list,
    // so every frame here is suspended and safe to free.
    sequences_.clear();
    // Counted even when the list is empty, since clear() cannot reach a sequence the engine is
    // running.
    ++stopCount_;
}

std::size_t Script::runningSequences() const {
    return static_cast<std::size_t>(
        std::count_if(sequences_.begin(), sequences_.end(), [](const Sequence& s) { return !s.done(); }));
}

// --- GameObject

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

// Needs a non-null component. The owner and class name are set before the engine sees it, and
// remembered lookups are dropped because a stored null could hide the newcomer. The returned
// reference survives growth of the list, which holds pointers.
Component& GameObject::attach(std::unique_ptr<Component> c, std::string className) {
    Component& ref = *c;
    ref.owner_ = this;
    ref.className_ = className.empty() ? ScriptRegistry::instance().nameOf(ref) : std::move(className);
    components_.push_back(std::move(c));
    lookups_.clear();
    engine_.registerComponent(ref);
    if (activeInHierarchy_ && !engine_.inBatch()) engine_.deliverActivation(*this);
    return ref;
}

// Matches the exact class name, so unlike the template version it does not find a derived class by
// its base.
Component* GameObject::getComponent(std::string_view className) const {
    for (auto& c : components_)
        if (c->className() == className) return c.get();
    return nullptr;
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (GameObject* c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

std::string GameObject::path() const {
    std::string p = parent_ ? parent_->path() : std::string();
    return p + "/" + name_;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // A root has no parent to switch it off, so it is treated as having an active one.
    refreshActive(parent_ ? parent_->activeInHierarchy() : true);
}

void GameObject::setTag(std::string t) {
    if (t == tag_) return;
    // The old tag is kept aside because the engine is called after the new one is in place and
    // needs both.
    std::string old = std::move(tag_);
    tag_ = std::move(t);
    engine_.retagged(*this, old);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    // The world pose must be read before parent_ changes, as it is derived through the parent.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    bool wasRoot = parent_ == nullptr;
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    // Takes a new version, without which this object and its descendants would keep poses cached
    // under the old parent.
    transform_.moved();
    if (wasRoot != (parent_ == nullptr)) engine_.rootChanged(*this);
    if (parent_) {
        parent_->children_.push_back(this);
        scene_ = parent_->scene_;
    }
    if (keepWorld) {
        // Only position and rotation are restored; the local scale stays, so the world scale can
        // change with the parent.
        transform_.setPosition(pos);
        transform_.setRotation(rot);
    }
    // Comes last, so callbacks run with the new parent, scene and pose in place.
    refreshActive(parent_ ? parent_->activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Children depend on this object only through its state in the hierarchy, so if that is
    // unchanged the whole subtree can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (auto& c : components_)
        if (c->isScript()) engine_.scriptSwitched(static_cast<Script&>(*c), now);
    if (!engine_.inBatch()) {
        if (now) {
            engine_.deliverActivation(*this);
        } else {
            for (auto& c : components_) {
                // Sequences stop for disabled scripts too, whereas onDisable goes only to
                // components that had onEnable.
                if (c->isScript()) static_cast<Script*>(c.get())->stopSequences();
                if (c->live_) {
                    c->live_ = false;
                    c->onDisable();
                }
            }
        }
    }
    // Children are walked over a snapshot: callbacks may reparent.
    std::vector<GameObject*> kids = children_;
    for (GameObject* k : kids)
        if (k->parent_ == this) k->refreshActive(now);
}

}  // namespace tillmark
