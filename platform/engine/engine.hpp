#pragma once
// The engine: owns the objects of the loaded scene and the survivors, runs the
// frame in its fixed order, keeps time, delayed calls and deferred destroys.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/main_thread.hpp"

namespace tillmark {

struct Scene {
    std::string name;
    int buildIndex = -1;
};

// Platform modules (physics, input, renderer, UI, prefs) hook into the frame here.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void physicsStep(double /*fixedDt*/) {}  // world step, then contact reports
    virtual void processInput() {}                   // input and UI pointer events
    virtual void render() {}
    virtual void beginGui() {}
    virtual void endGui() {}
    virtual void endFrame(double /*realTime*/) {}
    virtual void applicationPause(bool) {}
    virtual void quitting() {}
    virtual void sceneUnloading() {}
};

// Builds a scene's objects by name; the scene-file loader is the real one.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool build(Engine& engine, const std::string& name, std::string& error) = 0;
    // Asked before the current scene is unloaded, so a missing one changes nothing.
    virtual bool has(const std::string& name) const = 0;
};

struct AsyncLoad {
    float progress = 0;
    bool isDone = false;
};

class Engine {
public:
    static constexpr double kFixedStep = 0.02;
    static constexpr double kMaxStepsTime = 0.333;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine& current();
    static bool exists();

    // --- scenes
    void setSceneSource(SceneSource* source) { source_ = source; }
    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    // "At once": the switch happens at the start of the next frame.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    // "In the background": the switch happens a few frames later.
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    // Switches now (outside a frame); false with `error` when the scene cannot be built.
    bool switchScene(const std::string& name, std::string& error);
    const Scene& activeScene() const { return *scene_; }

    // --- objects
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    void destroy(GameObject& object);
    void destroy(Component& component);
    // Removes a tree at once, telling only the components that woke: for what
    // a refused build made.
    void discard(GameObject& object) { destroyNow({&object}); }
    void keepAcrossScenes(GameObject& object);
    // A copy of an object and its children, with every registered field of every
    // registered component copied and references inside the tree pointing at the
    // copy. It joins the world at once (awake and onEnable run now).
    GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // Scene building: activation callbacks wait until the outermost batch ends, so
    // every field is set before any awake runs.
    void beginBatch() { ++batch_; }
    void endBatch();
    bool inBatch() const { return batch_ > 0; }

    std::vector<GameObject*> roots() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    GameObject* findWithTag(std::string_view tag) const;      // first active one
    // Keeps the tag index true; called by GameObject::setTag.
    void retagged(GameObject& o, const std::string& oldTag);
    // Keeps the root list true; called when an object gains or loses its parent.
    void rootChanged(GameObject& o);
    GameObject* find(std::string_view nameOrPath) const;      // active objects only
    GameObject* findPath(std::string_view path) const;        // "/A/B", inactive ones too
    // First live instance: the first whose object is active, or the first at all.
    template <class T>
    T* findFirst() const {
        T* fallback = nullptr;
        for (auto& o : objects_) {
            if (o->pendingDestroy()) continue;
            for (auto& c : o->components()) {
                if (auto* p = dynamic_cast<T*>(c.get())) {
                    if (o->activeInHierarchy()) return p;
                    if (!fallback) fallback = p;
                }
            }
        }
        return fallback;
    }
    Component* findFirst(std::string_view className) const;

    // --- time
    double time() const { return time_; }
    double deltaTime() const { return inFixed_ ? kFixedStep : deltaTime_; }
    double unscaledDeltaTime() const { return unscaledDelta_; }
    double realtime() const { return realTime_; }
    double timeScale() const { return timeScale_; }
    void setTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixed_; }

    // --- the frame
    void frame(double dt);
    void addModule(EngineModule* m) { modules_.push_back(m); }
    // Other threads hand results to the scripts through this queue; it is
    // drained at the start of each frame.
    MainThreadQueue& mainThread() { return mainThread_; }
    const std::vector<EngineModule*>& modules() const { return modules_; }

    // --- per-run state
    // State of a platform service that belongs to this run (input, screen size,
    // audio backend, request counts ...): made on first use, torn down with the
    // engine, so two runs in one process share none of it.
    template <class T>
    T& state() {
        const std::size_t slot = stateSlot<T>();
        if (slot >= states_.size()) states_.resize(slot + 1);
        if (!states_[slot]) states_[slot] = std::make_unique<StateBox<T>>();
        return static_cast<StateBox<T>&>(*states_[slot]).value;
    }

    // --- application
    void setApplicationPaused(bool paused);
    void setApplicationFocus(bool focused);
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void shutdown();  // quit: scripts are told, modules flush

    // used by Script / GameObject
    void scheduleCall(Script& owner, double seconds, void (Script::*method)());
    void cancelCalls(Script& owner);
    void registerComponent(Component& c);
    void deliverActivation(GameObject& o);
    // A script was switched on or off, or the object it is on.
    void scriptSwitched(Script& s, bool on);
    void sequenceStarted(Script& s);

private:
    struct StateBase {
        virtual ~StateBase() = default;
    };
    template <class T>
    struct StateBox : StateBase {
        T value{};
    };
    static std::size_t nextStateSlot();
    template <class T>
    static std::size_t stateSlot() {
        static const std::size_t slot = nextStateSlot();
        return slot;
    }

    struct DelayedCall {
        ObjectId owner;
        double due;
        std::uint64_t order;
        void (Script::*method)();  // null once cancelled
    };
    struct PendingScene {
        std::string name;
        int framesLeft = 0;
        std::shared_ptr<AsyncLoad> progress;
        bool empty() const { return name.empty(); }
    };

    void applyPendingLoad();
    void unloadScene();
    void destroyScene(const Scene* scene);
    // Lists of objects keep the order of the object list.
    static void insertInCreationOrder(std::vector<GameObject*>& list, GameObject& o);
    // While the next scene builds, paths look past the scene it replaces.
    bool replaced(const GameObject& o) const { return building_ && o.scene_ == scene_.get(); }
    void runDelayedCalls();
    void runSequences();
    void flushDestroys();
    void destroyNow(const std::vector<GameObject*>& roots);
    void startScripts();
    void forgetScript(Script& s);
    std::string nameForIndex(int index) const;

    SlotTable slots_;
    std::vector<std::unique_ptr<StateBase>> states_;
    SceneSource* source_ = nullptr;
    std::vector<std::string> buildList_;
    std::unique_ptr<Scene> scene_ = std::make_unique<Scene>();
    Scene* building_ = nullptr;  // the scene being built by switchScene
    PendingScene pendingScene_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    // Tagged objects by tag, in creation order ("Untagged" is not kept), so
    // the per-frame tag lookups of the scripts do not walk every object.
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>> tagged_;
    std::uint64_t objectSerial_ = 0;
    std::vector<GameObject*> roots_;  // objects without a parent, in creation order
    // Scripts in registration order that a pass walks by index. One that joins
    // during the walk at or before the walk's place waits for the next walk,
    // as it would in the whole list; scripts made during the walk wait too.
    class ScriptWalk {
    public:
        void append(Script& s) { items_.push_back(&s); }
        void insert(Script& s);
        template <class Pred>
        void eraseIf(Pred&& out);
        template <class F>
        void walk(std::uint64_t lastOrder, F&& f);

    private:
        std::vector<Script*> items_;
        std::size_t cursor_ = 0;
        bool walking_ = false;
    };
    template <class F>
    void forEachLiveScript(ScriptWalk& list, F&& f);
    template <class F>
    void forEachLiveScript(F&& f);  // every script's turn, whatever passes it takes
    static constexpr int kPasses = 4;  // bit k of Script::Pass is pass k
    void listScript(Script& s);        // in every pass of its class from now
    void passesChanged() { prune_ = true; }
    void prunePasses();

    // Every script in registration order; the ones each pass may visit (a script
    // on an inactive object or switched off leaves its passes at the next frame's
    // start and comes back when switched on), so a frame never walks scripts that
    // do nothing there.
    std::vector<Script*> scripts_;
    std::vector<Script*> unstarted_;
    ScriptWalk passes_[kPasses];
    ScriptWalk sequenced_;  // scripts holding sequences
    std::uint64_t scriptOrder_ = 0;
    bool startCheck_ = false;
    bool prune_ = false;
    std::vector<ObjectId> destroyQueue_;
    std::vector<ObjectId> componentDestroyQueue_;
    // Working lists of a destroy, kept between destroys so cutting a field's
    // cells one by one allocates nothing. Taken out while in use, so a destroy
    // inside a destroy (a scene loaded from onDestroy) gets lists of its own.
    std::vector<ObjectId> destroying_, destroyingComponents_;
    std::vector<GameObject*> destroyRoots_, destroyWalk_;
    std::vector<DelayedCall> calls_;
    std::vector<DelayedCall> dueCalls_;  // scratch of the delayed-call pass
    std::uint64_t callOrder_ = 0;
    std::vector<EngineModule*> modules_;
    MainThreadQueue mainThread_;
    int batch_ = 0;
    std::vector<ObjectId> batchObjects_;

    double time_ = 0, deltaTime_ = 0, unscaledDelta_ = 0, realTime_ = 0, timeScale_ = 1;
    double physicsAccum_ = 0;
    bool inFixed_ = false;
    std::uint64_t frameCount_ = 0;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

// Script-facing shortcuts to the current engine.
namespace Time {
inline double deltaTime() { return Engine::current().deltaTime(); }
inline double time() { return Engine::current().time(); }
inline double timeScale() { return Engine::current().timeScale(); }
inline void setTimeScale(double s) { Engine::current().setTimeScale(s); }
inline double unscaledDeltaTime() { return Engine::current().unscaledDeltaTime(); }
inline double realtimeSinceStartup() { return Engine::current().realtime(); }
inline std::uint64_t frameCount() { return Engine::current().frameCount(); }
inline double fixedDeltaTime() { return Engine::kFixedStep; }
}  // namespace Time

namespace SceneManager {
inline void loadScene(std::string_view name) { Engine::current().loadScene(name); }
inline void loadScene(int index) { Engine::current().loadScene(index); }
inline std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name) { return Engine::current().loadSceneAsync(name); }
inline std::shared_ptr<AsyncLoad> loadSceneAsync(int index) { return Engine::current().loadSceneAsync(index); }
inline const std::string& activeSceneName() { return Engine::current().activeScene().name; }
}  // namespace SceneManager

inline void destroy(GameObject& o) { o.engine().destroy(o); }
inline void destroy(Component& c) { c.gameObject().engine().destroy(c); }
inline void keepAcrossScenes(GameObject& o) { o.engine().keepAcrossScenes(o); }
inline GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation) {
    return original.engine().instantiate(original, position, rotation);
}
inline GameObject* findWithTag(std::string_view tag) { return Engine::current().findWithTag(tag); }
inline GameObject* findObject(std::string_view name) { return Engine::current().find(name); }

// Singletons keep the first instance and destroy later copies; Instance() finds
// one in the loaded scenes when none is stored yet. `Base` is the script class
// the singleton extends (a shared implementation of several singleton classes).
template <class T, class Base = Script>
class SingletonScript : public Base {
public:
    static T* Instance() {
        if (!stored_ && Engine::exists()) stored_ = Engine::current().findFirst<T>();
        return stored_.get();
    }

protected:
    // Call from awake. False for a later copy, which is then destroyed.
    bool claimSingleton() {
        T* self = static_cast<T*>(this);
        if (stored_ && stored_.get() != self) {
            destroy(this->gameObject());
            return false;
        }
        stored_ = self;
        keepAcrossScenes(this->gameObject());
        return true;
    }

private:
    static inline Handle<T> stored_;
};

}  // namespace tillmark
