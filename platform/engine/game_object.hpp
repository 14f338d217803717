#pragma once
// Scene objects, their transforms and components, and the script base class with
// the lifecycle the engine calls.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/sequence.hpp"

namespace tillmark {

class Engine;
class GameObject;
struct Scene;
class Collider;
struct Collision;
struct ControllerColliderHit;
template <class T>
std::unique_ptr<T> makeComponent();

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        moved();
    }
    void setLocalRotation(Quat q) {
        localRotation_ = q.normalized();
        moved();
    }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        moved();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }

    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    void translate(Vec3 delta, bool worldSpace = false);
    void rotate(Vec3 eulerDeg, bool worldSpace = false);
    void lookAt(Vec3 worldTarget, Vec3 up = {0, 1, 0});

    // Changes whenever this transform or one above it moves or changes parent;
    // equal versions mean an equal world pose.
    std::uint64_t version() const { return versionAt_ == versions_ ? version_ : refreshVersion(); }

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;
    std::size_t childCount() const;
    Transform* child(std::size_t i) const;

private:
    friend class GameObject;
    // The world pose, worked out once per version.
    struct World {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    const World& world() const;
    std::uint64_t refreshVersion() const;
    // Versions come from one counter that only grows, so the largest version
    // on the way up to the root changes with any move above.
    void moved() { localVersion_ = ++versions_; }
    static inline std::uint64_t versions_ = 0;

    GameObject& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    std::uint64_t localVersion_ = ++versions_;
    mutable World world_{};
    mutable std::uint64_t worldVersion_ = 0;
    // version() as last worked out, good while no transform anywhere has moved
    // since (the counter stands where it stood), so siblings share one walk up.
    mutable std::uint64_t version_ = 0;
    mutable std::uint64_t versionAt_ = 0;
};

// Base of everything attached to a game object. Only scripts get frame calls;
// other components (colliders, renderers, UI elements) hear about activation.
class Component : public Object {
public:
    ~Component() override;
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& className() const { return className_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    virtual bool isScript() const { return false; }
    // Engine-internal hooks around activation, used by platform components.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    std::string className_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // onEnable delivered, onDisable not yet
};

class Script : public Component {
public:
    ~Script() override;
    bool isScript() const final { return true; }

    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onControllerColliderHit(const ControllerColliderHit&) {}
    virtual void onParticleCollision(GameObject&) {}
    virtual void onApplicationPause(bool) {}
    virtual void onApplicationFocus(bool) {}
    virtual void onGui() {}

    bool started() const { return started_; }

    // The frame passes a script class takes part in: the engine walks only the
    // scripts whose class overrides the pass's method.
    enum Pass : std::uint8_t { FixedUpdate = 1, Update = 2, LateUpdate = 4, Gui = 8, AllPasses = 15 };
    template <class T>
    static constexpr std::uint8_t passesOf() {
        using Base = void (Script::*)();
        std::uint8_t p = 0;
        if (!std::is_same_v<decltype(&T::fixedUpdate), Base>) p |= FixedUpdate;
        if (!std::is_same_v<decltype(&T::update), Base>) p |= Update;
        if (!std::is_same_v<decltype(&T::lateUpdate), Base>) p |= LateUpdate;
        if (!std::is_same_v<decltype(&T::onGui), Base>) p |= Gui;
        return p;
    }

    // Delayed call on scaled time; keeps running while the object is inactive and
    // dies with the script.
    template <class T>
    void invokeAfter(double seconds, void (T::*method)()) {
        // As a method of Script, so a delayed call holds no closure to allocate.
        scheduleCall(seconds, static_cast<void (Script::*)()>(method));
    }
    void cancelInvokes();
    // Runs the sequence's body up to its first wait, then keeps it until it ends or
    // the object is deactivated or destroyed.
    void startSequence(Sequence s);
    void stopSequences();
    std::size_t runningSequences() const;

private:
    friend class Engine;
    template <class T>
    friend std::unique_ptr<T> makeComponent();
    void scheduleCall(double seconds, void (Script::*method)());
    std::vector<Sequence> sequences_;
    std::uint64_t stopCount_ = 0;
    std::uint64_t order_ = 0;  // registration order, the order of every pass
    std::uint8_t passes_ = AllPasses;
    std::uint8_t listed_ = 0;  // the passes whose lists hold it now
    bool started_ = false;
    bool sequenced_ = false;  // in the engine's list of scripts with sequences
};

// A component made for attaching; a script knows its passes from its class.
template <class T>
std::unique_ptr<T> makeComponent() {
    auto c = std::make_unique<T>();
    if constexpr (std::is_base_of_v<Script, T>) c->passes_ = Script::passesOf<T>();
    return c;
}

class GameObject : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Keeps the world pose unless `keepWorld` is false.
    void setParent(GameObject* parent, bool keepWorld = true);
    GameObject* findChild(std::string_view name) const;
    std::string path() const;  // "/Root/Child"

    template <class T>
    T& addComponent() {
        auto c = makeComponent<T>();
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // Adds a component made elsewhere (the scene loader builds them by class name).
    Component& attach(std::unique_ptr<Component> c, std::string className = {});
    // The first component that is a T. Scripts ask every frame, so each
    // object remembers its last few answers until its components change.
    template <class T>
    T* getComponent() const {
        const void* type = &typeid(T);
        for (const Lookup& l : lookups_)
            if (l.type == type) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        if (lookups_.size() < kRememberedLookups) lookups_.push_back({type, found});
        return found;
    }
    template <class T>
    T* getComponentInChildren() const;
    Component* getComponent(std::string_view className) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Engine& engine() const { return engine_; }
    Scene* scene() const { return scene_; }
    // Creation order: an object made later has a larger serial.
    std::uint64_t serial() const { return serial_; }
    bool pendingDestroy() const { return pendingDestroy_; }

private:
    friend class Engine;
    friend class Component;
    void refreshActive(bool parentActive);

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    bool freed_ = false;  // told it is destroyed; freed by the engine in this pass
    std::uint64_t serial_ = 0;  // creation order, for the engine's tag index
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    struct Lookup {
        const void* type;  // the asked class's type_info
        void* found;       // a T*, or null
    };
    static constexpr std::size_t kRememberedLookups = 8;
    mutable std::vector<Lookup> lookups_;  // cleared whenever components_ changes
    Transform transform_;
    Scene* scene_ = nullptr;
};

// Scripts ask for it all the time.
inline Transform& Component::transform() const { return owner_->transform(); }

// Shows or hides the object a field points at; an empty field is left alone.
inline void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
inline void setActive(const Handle<GameObject>& h, bool on) { setActive(h.get(), on); }

template <class T>
T* GameObject::getComponentInChildren() const {
    if (auto* c = getComponent<T>()) return c;
    for (GameObject* ch : children_)
        if (auto* c = ch->getComponentInChildren<T>()) return c;
    return nullptr;
}

}  // namespace tillmark
