/*
 * Runs the game world one frame at a time. It owns the game objects, and frame() takes them in a
 * fixed order through scene loading, script starts, physics steps, updates, delayed calls,
 * sequences, drawing and freeing. Requests made by scripts are mostly just recorded, as a pending
 * scene, a destroy queue or a delayed call, and carried out at a set point of a frame, so lists do
 * not lose entries while they are being walked. Objects belong to objects_; the other lists hold
 * plain pointers that must be cleared before an object is freed, or ids that are resolved again
 * before use.
 */
#include "platform/engine/engine.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

#include <map>

namespace tillmark {

namespace {
Engine* g_current = nullptr;
// Frames that loadSceneAsync waits before the switch, which then blocks for the whole build.
constexpr int kBackgroundLoadFrames = 3;
// Absorbs the rounding of summed frame times, so a wait or step that falls exactly on this frame
// is not put off to the next one.
constexpr double kTimeEpsilon = 1e-9;
constexpr std::string_view kUntagged = "Untagged";  // the default tag, not indexed
}  // namespace

// --- sequences

bool Sequence::ready(std::uint64_t frame, double time) const {
    // A finished sequence is never ready; runSequences sweeps it out.
    if (done()) return false;
    const promise_type& p = h_.promise();
    switch (p.wait) {
        case promise_type::Wait::Frame: return frame >= p.resumeFrame;
        case promise_type::Wait::Seconds: return time + kTimeEpsilon >= p.resumeTime;
        case promise_type::Wait::None: return true;
    }
    return true;
}

// The wait is stored as a frame number, so a sequence suspended in frame 10 resumes in frame 11 at
// the earliest, even if runSequences has yet to come round in frame 10.
void NextFrameWait::await_suspend(Sequence::Handle h) const noexcept {
    h.promise().wait = Sequence::promise_type::Wait::Frame;
    h.promise().resumeFrame = Engine::current().frameCount() + 1;
}

// Measured on the scaled clock: while the time scale is 0, time() stands still and the wait does
// not run down.
void SecondsWait::await_suspend(Sequence::Handle h) const noexcept {
    h.promise().wait = Sequence::promise_type::Wait::Seconds;
    h.promise().resumeTime = Engine::current().time() + seconds;
}

// --- engine

Engine::Engine() {
    assert(!g_current && "one engine at a time");
    g_current = this;
    // Follows the engine's lifetime, so that ids are resolved against this engine's own slots.
    SlotTable::setCurrent(&slots_);
}

Engine::~Engine() {
    // Scripts' destructors may still read the engine; tear down while current.
    objects_.clear();
    // The lists below hold plain pointers and ids, so it does no harm that they outlive the
    // objects for a moment; nothing here follows them.
    scripts_.clear();
    calls_.clear();
    states_.clear();
    if (g_current == this) {
        g_current = nullptr;
        SlotTable::setCurrent(nullptr);
    }
}

// The counter is shared by the whole process and only goes up, so a slot number stays unique even
// when a later engine replaces this one.
std::size_t Engine::nextStateSlot() {
    static std::size_t slots = 0;
    return slots++;
}

Engine& Engine::current() {
    assert(g_current && "no engine");
    return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

// An empty name stands for an index outside the list; both loaders that take an index test for it.
std::string Engine::nameForIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(buildList_.size())) return {};
    return buildList_[static_cast<std::size_t>(index)];
}

// Only notes the request, and the last one made before applyPendingLoad wins. With no frames to
// wait, the switch comes at the next frame's start, so the calling script can finish its work in
// the old scene.
void Engine::loadScene(std::string_view name) { pendingScene_ = {std::string(name), 0, nullptr}; }

void Engine::loadScene(int buildIndex) {
    std::string name = nameForIndex(buildIndex);
    if (name.empty()) {
        Log::error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    loadScene(name);
}

// The caller and the pending request share the returned object; applyPendingLoad writes the
// progress that the caller polls.
std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(std::string_view name) {
    auto progress = std::make_shared<AsyncLoad>();
    pendingScene_ = {std::string(name), kBackgroundLoadFrames, progress};
    return progress;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(int buildIndex) {
    std::string name = nameForIndex(buildIndex);
    if (name.empty()) {
        Log::error("Scene with build index " + std::to_string(buildIndex) + " is not in the build list");
        return std::make_shared<AsyncLoad>();
    }
    return loadSceneAsync(name);
}

// With three frames to wait, successive frames report 0.3, 0.6 and 0.9, and the fourth makes the
// switch and reports 1. The last tenth is kept for the build itself.
void Engine::applyPendingLoad() {
    if (pendingScene_.empty()) return;
    if (pendingScene_.framesLeft > 0) {
        --pendingScene_.framesLeft;
        if (pendingScene_.progress)
            pendingScene_.progress->progress =
                0.9f * (1.0f - static_cast<float>(pendingScene_.framesLeft) / kBackgroundLoadFrames);
        return;
    }
    // The request is taken out and cleared before the switch, because the new scene's awake
    // callbacks may ask for another load and that request must not be wiped afterwards.
    PendingScene p = std::move(pendingScene_);
    pendingScene_ = {};
    std::string error;
    if (!switchScene(p.name, error)) Log::error(error);
    // Set after a refused scene as well: isDone says that the attempt is over, not that it
    // succeeded, and the reason for a failure goes to the log.
    if (p.progress) {
        p.progress->progress = 1.0f;
        p.progress->isDone = true;
    }
}

void Engine::unloadScene() {
    // Modules hear of it first, while the scene's objects still exist.
    for (EngineModule* m : modules_) m->sceneUnloading();
    destroyScene(scene_.get());
    destroyQueue_.clear();
}

// Gathers the roots before destroying anything, since destroyNow removes entries from objects_.
// Children need no check here because they go with their root.
void Engine::destroyScene(const Scene* scene) {
    std::vector<GameObject*> doomed;
    for (auto& o : objects_)
        if (o->scene_ == scene && !o->parent_) doomed.push_back(o.get());
    destroyNow(doomed);
}

bool Engine::switchScene(const std::string& name, std::string& error) {
    if (!source_) {
        error = "No scene source to load \"" + name + "\" from";
        return false;
    }
    if (!source_->has(name)) {
        error = "There is no scene \"" + name + "\"";
        return false;
    }
    // The new scene is built whole beside the current one, which goes only
    // once the new one stands: a refused scene leaves nothing of itself behind
    // and the player where they were.
    auto next = std::make_unique<Scene>();
    next->name = name;
    auto it = std::find(buildList_.begin(), buildList_.end(), name);
    // A scene that the source knows but the build list lacks gets index -1.
    next->buildIndex = it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
    // While building_ is set, createObject puts new roots into the scene being built, though
    // scene_ is still the old one. The batch holds back awake and onEnable until the whole scene
    // is in place.
    building_ = next.get();
    beginBatch();
    bool ok = source_->build(*this, name, error);
    building_ = nullptr;
    if (!ok) {
        // Leaves the batch without endBatch, so the half-built objects are not woken by it. They
        // must be destroyed while `next` is alive, because they are found by its address.
        batchObjects_.clear();
        --batch_;
        destroyScene(next.get());
        return false;
    }
    // The order matters: unloadScene works on scene_, so it has to run before the new scene is
    // moved in, and endBatch comes last so that awake callbacks find the new scene as the current
    // one.
    unloadScene();
    scene_ = std::move(next);
    endBatch();
    return true;
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *o;
    // Serials only rise, so appending to objects_ and roots_ keeps both in creation order, which
    // the searches and insertInCreationOrder depend on.
    ref.serial_ = ++objectSerial_;
    objects_.push_back(std::move(o));
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
        ref.scene_ = parent->scene_;
        // A new object is itself active, so whether it is active in the hierarchy depends on its
        // parent alone.
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        ref.scene_ = building_ ? building_ : scene_.get();
        ref.activeInHierarchy_ = true;
        roots_.push_back(&ref);
    }
    // Noted by id, since the object may be gone by the time the batch ends.
    if (inBatch()) batchObjects_.push_back(ref.id());
    return ref;
}

// Batches nest and only the outermost delivers: an instantiate during a scene build takes the
// count from 2 back to 1 and returns here. The list is moved out first because awake callbacks may
// open batches of their own and fill batchObjects_ again.
void Engine::endBatch() {
    if (batch_ == 0 || --batch_ > 0) return;
    std::vector<ObjectId> list = std::move(batchObjects_);
    batchObjects_.clear();
    for (ObjectId id : list)
        if (auto* o = static_cast<GameObject*>(Object::resolve(id)))
            if (o->activeInHierarchy()) deliverActivation(*o);
}

// Keeps the list sorted by order_ and a running walk on its current script. With orders 2, 5, 9
// and the walk at 5 (place 1), adding 3 lands on place 1 and moves the cursor to 2, still at 5;
// without that, 5 would be called twice. Adding 7 lands on place 2, so the cursor stays and the
// walk can still reach it.
void Engine::ScriptWalk::insert(Script& s) {
    auto at = std::upper_bound(items_.begin(), items_.end(), s.order_,
                               [](std::uint64_t o, const Script* x) { return o < x->order_; });
    if (walking_ && static_cast<std::size_t>(at - items_.begin()) <= cursor_) ++cursor_;
    items_.insert(at, &s);
}

// Closes the gaps in one pass, keeping the order. With orders 2, 5, 9 and the walk at 5 (place 1),
// removing 2 moves the cursor to 0, where 5 now stands; removing 5 itself also gives 0, and the
// walk's next step lands on 9. The test uses the old cursor_, because i counts places in the old
// list.
template <class Pred>
void Engine::ScriptWalk::eraseIf(Pred&& out) {
    std::size_t kept = 0, cursor = cursor_;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (out(*items_[i])) {
            // The walk goes on from the one after: its place moves back with what closes up.
            if (walking_ && i <= cursor_) --cursor;
            continue;
        }
        items_[kept++] = items_[i];
    }
    items_.resize(kept);
    cursor_ = cursor;
}

// The cursor is a member so that insert and eraseIf can correct it while f runs. There is just one
// per list, so f must not start another walk of the same list.
template <class F>
void Engine::ScriptWalk::walk(std::uint64_t lastOrder, F&& f) {
    walking_ = true;
    // Sorted by order: past the last script made before the walk, all are newer.
    for (cursor_ = 0; cursor_ < items_.size() && items_[cursor_]->order_ <= lastOrder; ++cursor_) f(*items_[cursor_]);
    walking_ = false;
    cursor_ = 0;
}

void Engine::registerComponent(Component& c) {
    if (!c.isScript()) return;
    auto& s = static_cast<Script&>(c);
    // The new script has the highest order so far, so it can be appended to the pass lists without
    // a search. Bits 0 to 3 of passes_ stand for fixedUpdate, update, lateUpdate and onGui, as
    // frame() uses them.
    s.order_ = ++scriptOrder_;
    scripts_.push_back(&s);
    unstarted_.push_back(&s);
    startCheck_ = true;
    for (int k = 0; k < kPasses; ++k)
        if (s.passes_ & (1u << k)) passes_[k].append(s);
    s.listed_ = s.passes_;
}

// Puts the script back into the passes it was pruned from. The listed_ bits keep it from entering
// a list twice when it is switched off and on again before the next prune.
void Engine::listScript(Script& s) {
    for (int k = 0; k < kPasses; ++k) {
        const auto bit = static_cast<std::uint8_t>(1u << k);
        if (!(s.passes_ & bit) || (s.listed_ & bit)) continue;
        passes_[k].insert(s);
        s.listed_ |= bit;
    }
}

// Called once a frame, before the passes begin. Until then a script that was switched off stays
// listed, and forEachLiveScript skips it.
void Engine::prunePasses() {
    if (!prune_) return;
    prune_ = false;
    for (int k = 0; k < kPasses; ++k) {
        const auto bit = static_cast<std::uint8_t>(1u << k);
        passes_[k].eraseIf([bit](Script& s) {
            if (s.enabled_ && s.owner_->activeInHierarchy_) return false;
            // Clearing the bit is what lets listScript add the script again later.
            s.listed_ &= static_cast<std::uint8_t>(~bit);
            return true;
        });
    }
}

// Switching on takes effect at once, so a started script can still get its turn in a pass that has
// not yet gone by its place. Switching off only asks for a prune.
void Engine::scriptSwitched(Script& s, bool on) {
    if (!on) {
        prune_ = true;
        return;
    }
    startCheck_ = true;
    listScript(s);
}

// Must run before the script is freed, since these lists hold plain pointers to it.
void Engine::forgetScript(Script& s) {
    std::erase(scripts_, &s);
    std::erase(unstarted_, &s);
    const auto isIt = [&s](Script& x) { return &x == &s; };
    for (ScriptWalk& p : passes_) p.eraseIf(isIt);
    sequenced_.eraseIf(isIt);
    s.sequenced_ = false;
}

void Engine::sequenceStarted(Script& s) {
    if (s.sequenced_) return;
    s.sequenced_ = true;
    // Inserted by order rather than appended, because an old script may start its first sequence
    // after newer ones did.
    sequenced_.insert(s);
}

void Engine::deliverActivation(GameObject& o) {
    // Awake then onEnable, component by component; a callback may switch the
    // object off again, which ends the walk.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        // Checked again for each component, and components are reached by index, since a callback
        // may switch off or destroy the object or attach more components.
        if (!o.activeInHierarchy_ || o.pendingDestroy_) return;
        Component* c = o.components_[i].get();
        // awake comes once in a component's life, even if the component is disabled. The live_
        // flag pairs each onEnable with one onDisable. Both flags are set before the call, so a
        // callback that leads back here does not repeat it.
        if (!c->awoken_) {
            c->awoken_ = true;
            c->awake();
        }
        if (o.activeInHierarchy_ && c->enabled_ && !c->live_) {
            c->live_ = true;
            c->onEnable();
        }
    }
}

// Marks the whole subtree at once, so searches and passes skip it for the rest of the frame, but
// frees nothing until flushDestroys. Only the top object is queued; its children follow it.
void Engine::destroy(GameObject& object) {
    if (object.pendingDestroy_) return;
    // Borrows a member's storage to avoid allocating on each call; the exchange leaves an empty
    // list behind for any nested use.
    std::vector<GameObject*> stack = std::exchange(destroyWalk_, {});
    stack.assign(1, &object);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->pendingDestroy_ = true;
        for (GameObject* c : o->children_) stack.push_back(c);
    }
    destroyWalk_ = std::move(stack);
    destroyQueue_.push_back(object.id());
}

void Engine::destroy(Component& component) { componentDestroyQueue_.push_back(component.id()); }

void Engine::keepAcrossScenes(GameObject& object) {
    // Has to become a root first: destroying a parent takes its whole subtree, whatever scene the
    // children belong to.
    if (object.parent_) object.setParent(nullptr);
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // A null scene matches no loaded Scene, so destroyScene passes over the object when that
        // scene goes.
        o->scene_ = nullptr;
        for (GameObject* c : o->children_) stack.push_back(c);
    }
}

// Copies in two rounds: first the objects, components and field values, then the references
// between them. A field on a parent may point to a child whose copy does not exist yet in the
// first round. The batch holds back activation until both are finished, so awake sees complete
// fields and the final position.
GameObject& Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
    std::map<const Object*, Object*> copies;
    std::vector<std::pair<Component*, const Component*>> pairs;
    beginBatch();
    auto copyTree = [&](auto& self, const GameObject& from, GameObject* into) -> GameObject& {
        GameObject& to = createObject(from.name(), into);
        copies[&from] = &to;
        to.setTag(from.tag());
        to.transform().setLocalPosition(from.transform().localPosition());
        to.transform().setLocalRotation(from.transform().localRotation());
        to.transform().setLocalScale(from.transform().localScale());
        to.setActive(from.activeSelf());
        for (auto& c : from.components()) {
            const ClassInfo* ci = ScriptRegistry::instance().find(c->className());
            if (!ci) continue;  // runtime-only parts (a console stand-in) are not copied
            Component& made = to.attach(ci->create(), ci->name);
            made.enabled_ = c->enabled_;
            for (const FieldInfo& f : ci->fields) f.copy(made, *c);
            copies[c.get()] = &made;
            pairs.push_back({&made, c.get()});
        }
        for (GameObject* child : from.children()) self(self, *child, &to);
        return to;
    };
    GameObject& root = copyTree(copyTree, original, parent);
    // Replaces only the root's place; the children keep the local transforms copied from the
    // original.
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    ObjectMap map = [&](Object* o) -> Object* {
        auto it = copies.find(o);
        // Null for an object outside the copied tree.
        return it == copies.end() ? nullptr : it->second;
    };
    for (auto& [made, from] : pairs)
        for (const FieldInfo& f : ScriptRegistry::instance().find(made->className())->fields) f.remap(*made, map);
    endBatch();
    return root;
}

// The roots must not lie inside one another, or the shared part would be listed twice and told
// twice that it is destroyed; flushDestroys filters for this.
void Engine::destroyNow(const std::vector<GameObject*>& roots) {
    if (roots.empty()) return;
    // Children first is not required: disable the whole subtrees, then tell
    // every component it is destroyed, then free them all in one pass.
    std::vector<GameObject*> subtree = std::exchange(destroyWalk_, {});
    subtree.assign(roots.begin(), roots.end());
    // The list grows as it is read, so this walks level by level down to the last descendant.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (GameObject* c : subtree[i]->children_) subtree.push_back(c);
    for (GameObject* o : subtree) {
        o->pendingDestroy_ = true;
        for (auto& c : o->components_) {
            if (c->isScript()) static_cast<Script*>(c.get())->stopSequences();
            if (c->live_) {
                c->live_ = false;
                c->onDisable();
            }
        }
    }
    // Runs after every onDisable in the subtree, while all of its objects still exist. Components
    // that were never awoken are not told.
    for (GameObject* o : subtree)
        for (auto& c : o->components_)
            if (c->awoken_) c->onDestroy();
    for (GameObject* r : roots)
        if (r->parent_ && !r->parent_->freed_) std::erase(r->parent_->children_, r);
    bool anyTagged = false;
    for (GameObject* o : subtree) {
        // The flag lets each list below be cleaned in a single sweep instead of one search per
        // object.
        o->freed_ = true;
        anyTagged = anyTagged || o->tag_ != kUntagged;
    }
    if (anyTagged)
        for (auto& [tag, list] : tagged_) std::erase_if(list, [](GameObject* x) { return x->freed_; });
    auto freed = [](Script* s) { return s->gameObject().freed_; };
    std::erase_if(scripts_, freed);
    std::erase_if(unstarted_, freed);
    for (ScriptWalk& p : passes_) p.eraseIf([](Script& s) { return s.gameObject().freed_; });
    sequenced_.eraseIf([](Script& s) { return s.gameObject().freed_; });
    std::erase_if(roots_, [](GameObject* x) { return x->freed_; });
    // Comes after the script, tag and root lists because this frees the memory, and the tests
    // above read freed_ through those pointers.
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& p) { return p->freed_; });
    subtree.clear();
    destroyWalk_ = std::move(subtree);
}

// Frees what was queued during the frame, components before objects. The queues are swapped into
// locals, so callbacks can queue more: an object queued by a component's callback still goes in
// this flush, one queued during destroyNow waits for the next. The emptied vectors are handed back
// to keep their storage.
void Engine::flushDestroys() {
    std::vector<ObjectId> comps = std::exchange(destroyingComponents_, {});
    comps.swap(componentDestroyQueue_);
    for (ObjectId id : comps) {
        auto* c = static_cast<Component*>(Object::resolve(id));
        // An id queued twice no longer resolves the second time, and is skipped.
        if (!c) continue;
        GameObject& o = c->gameObject();
        if (c->isScript()) {
            auto* s = static_cast<Script*>(c);
            s->stopSequences();
            forgetScript(*s);
        }
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        if (c->awoken_) c->onDestroy();
        std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        o.lookups_.clear();
    }
    comps.clear();
    destroyingComponents_ = std::move(comps);
    std::vector<ObjectId> objs = std::exchange(destroying_, {});
    objs.swap(destroyQueue_);
    std::vector<GameObject*> roots = std::exchange(destroyRoots_, {});
    for (ObjectId id : objs)
        if (auto* o = static_cast<GameObject*>(Object::resolve(id))) roots.push_back(o);
    // A queued object inside another queued tree goes with that tree.
    std::erase_if(roots, [&](GameObject* o) {
        // If A and its grandchild B are both queued, the climb from B reaches A and B is dropped
        // from the list.
        for (GameObject* p = o->parent_; p; p = p->parent_)
            if (std::find(roots.begin(), roots.end(), p) != roots.end()) return true;
        return false;
    });
    destroyNow(roots);
    objs.clear();
    destroying_ = std::move(objs);
    roots.clear();
    destroyRoots_ = std::move(roots);
}

std::vector<GameObject*> Engine::roots() const {
    // Returns a copy, so the caller may create, destroy or reparent objects while reading it.
    std::vector<GameObject*> r;
    for (GameObject* o : roots_)
        if (!o->pendingDestroy_) r.push_back(o);
    return r;
}

// The list must already be sorted by serial.
void Engine::insertInCreationOrder(std::vector<GameObject*>& list, GameObject& o) {
    auto at = std::upper_bound(list.begin(), list.end(), o.serial_,
                               [](std::uint64_t s, const GameObject* x) { return s < x->serial_; });
    list.insert(at, &o);
}

// Call it after parent_ has changed. An object that is already a root would be listed a second
// time.
void Engine::rootChanged(GameObject& o) {
    if (o.parent_) std::erase(roots_, &o);
    else insertInCreationOrder(roots_, o);
}

// Both ways return the oldest active match: objects_ is in creation order and so are the tag
// lists. Untagged objects are not indexed and need the full scan.
GameObject* Engine::findWithTag(std::string_view tag) const {
    if (tag == kUntagged) {
        for (auto& o : objects_)
            if (o->activeInHierarchy_ && !o->pendingDestroy_ && o->tag_ == tag) return o.get();
        return nullptr;
    }
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && !o->pendingDestroy_) return o;
    return nullptr;
}

// Expects tag_ to hold the new tag already, so the old one is passed in to find the list to leave.
void Engine::retagged(GameObject& o, const std::string& oldTag) {
    if (oldTag != kUntagged)
        if (auto it = tagged_.find(oldTag); it != tagged_.end()) std::erase(it->second, &o);
    if (o.tag_ == kUntagged) return;
    insertInCreationOrder(tagged_[o.tag_], o);
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* o = findPath(nameOrPath);
        // findPath also returns inactive objects, so they are filtered out here.
        return o && o->activeInHierarchy_ ? o : nullptr;
    }
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->pendingDestroy_ && o->name_ == nameOrPath) return o.get();
    return nullptr;
}

// Goes down one name at a time: "/Farm/Barn" loses its leading slash, finds "Farm" among the
// roots, then "Barn" among its children. The first match at each level is taken without returning
// to a later one of the same name. An empty path gives null.
GameObject* Engine::findPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    GameObject* at = nullptr;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        GameObject* next = nullptr;
        if (!at) {
            for (GameObject* o : roots_)
                if (!o->pendingDestroy_ && o->name_ == part && !replaced(*o)) {
                    next = o;
                    break;
                }
        } else {
            for (GameObject* c : at->children_)
                if (!c->pendingDestroy_ && c->name_ == part) {
                    next = c;
                    break;
                }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

// The first match on an active object wins; otherwise the first on an inactive one is returned.
// Whether the component itself is enabled is not considered.
Component* Engine::findFirst(std::string_view className) const {
    Component* fallback = nullptr;
    for (auto& o : objects_) {
        if (o->pendingDestroy_) continue;
        for (auto& c : o->components_) {
            if (c->className() != className) continue;
            if (o->activeInHierarchy_) return c.get();
            if (!fallback) fallback = c.get();
        }
    }
    return fallback;
}

void Engine::scheduleCall(Script& owner, double seconds, void (Script::*method)()) {
    // A negative delay counts as zero. The running number settles calls that are due at the same
    // moment, in the order they were made.
    calls_.push_back({owner.id(), time_ + std::max(0.0, seconds), callOrder_++, method});
}

void Engine::cancelCalls(Script& owner) {
    ObjectId id = owner.id();
    // Clears the method instead of removing the entry; runDelayedCalls drops such entries on its
    // next pass.
    for (auto& c : calls_)
        if (c.owner == id) c.method = nullptr;
}

template <class F>
void Engine::forEachLiveScript(ScriptWalk& list, F&& f) {
    list.walk(scriptOrder_, [&f](Script& s) {
        // Checked at each script's turn, because an earlier one in the same pass may have disabled
        // or destroyed it.
        const GameObject& o = *s.owner_;
        if (s.started_ && s.enabled_ && o.activeInHierarchy_ && !o.pendingDestroy_) f(s);
    });
}

template <class F>
void Engine::forEachLiveScript(F&& f) {
    // Indices, not iterators: scripts added during the pass wait for the next one.
    for (std::size_t i = 0, n = scripts_.size(); i < n && i < scripts_.size(); ++i) {
        Script* s = scripts_[i];
        if (s->started_ && s->isActiveAndEnabled() && !s->gameObject().pendingDestroy_) f(*s);
    }
}

void Engine::startScripts() {
    // Only a script switched on or added since the last look can start now.
    if (!startCheck_) return;
    // Cleared before the loop, so a start() that adds or enables another script raises it again
    // and the next frame takes another look.
    startCheck_ = false;
    for (std::size_t i = 0, n = unstarted_.size(); i < n && i < unstarted_.size(); ++i) {
        Script* s = unstarted_[i];
        if (!s->started_ && s->isActiveAndEnabled() && !s->gameObject().pendingDestroy_) {
            s->started_ = true;
            s->start();
        }
    }
    std::erase_if(unstarted_, [](const Script* s) { return s->started_; });
}

void Engine::runDelayedCalls() {
    // A stopped clock holds back even calls that are already due.
    if (timeScale_ <= 0) return;
    // Due calls move out, the rest close up in place: no allocation once the
    // lists have grown to a level's size.
    dueCalls_.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        DelayedCall& c = calls_[i];
        if (!c.method || !Object::resolve(c.owner)) continue;
        if (c.due <= time_ + kTimeEpsilon) dueCalls_.push_back(c);
        else calls_[kept++] = c;
    }
    calls_.resize(kept);
    std::sort(dueCalls_.begin(), dueCalls_.end(), [](const DelayedCall& a, const DelayedCall& b) {
        // Calls due at 2.0 and 1.5 that come up in the same frame run as 1.5, then 2.0.
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    // By index: a call may schedule more, which join calls_ for a later pass.
    for (std::size_t i = 0; i < dueCalls_.size(); ++i) {
        const DelayedCall c = dueCalls_[i];
        // Resolved again because an earlier call in this pass may have destroyed the owner.
        auto* owner = static_cast<Script*>(Object::resolve(c.owner));
        if (owner && !owner->gameObject().pendingDestroy_) (owner->*c.method)();
    }
}

void Engine::runSequences() {
    sequenced_.walk(scriptOrder_, [this](Script& s) {
        for (std::size_t k = 0; k < s.sequences_.size(); ++k) {
            if (!s.sequences_[k].ready(frameCount_, time_)) continue;
            // Out of the list while it runs: its body may start or stop sequences.
            Sequence running = std::move(s.sequences_[k]);
            std::uint64_t stops = s.stopCount_;
            running.resume();
            // A changed stopCount_ means that sequences were stopped while this one ran, so it is
            // dropped rather than put back. A finished one is not put back either, and the sweep
            // below clears its slot.
            if (s.stopCount_ == stops && !running.done()) s.sequences_[k] = std::move(running);
        }
        std::erase_if(s.sequences_, [](const Sequence& q) { return q.done(); });
    });
    sequenced_.eraseIf([](Script& s) {
        if (!s.sequences_.empty()) return false;
        // Lets sequenceStarted list the script again when it next starts one.
        s.sequenced_ = false;
        return true;
    });
}

void Engine::frame(double dt) {
    ++frameCount_;
    unscaledDelta_ = dt;
    realTime_ += dt;
    deltaTime_ = dt * timeScale_;
    time_ += deltaTime_;

    mainThread_.drain();
    // Comes before startScripts, so the scripts of a newly loaded scene start in this same frame.
    applyPendingLoad();
    prunePasses();

    startScripts();

    // The cap limits how many steps one slow frame can cause; time beyond it is dropped for
    // physics. What is left under one step carries over: if the step were 0.02, then 0.05 would
    // give two steps and leave 0.01.
    physicsAccum_ += std::min(deltaTime_, kMaxStepsTime);
    while (physicsAccum_ + kTimeEpsilon >= kFixedStep) {
        physicsAccum_ -= kFixedStep;
        inFixed_ = true;
        // Runs before the modules step, so what scripts set here counts in the same step.
        forEachLiveScript(passes_[0], [](Script& s) { s.fixedUpdate(); });
        for (EngineModule* m : modules_) m->physicsStep(kFixedStep);
        inFixed_ = false;
    }

    for (EngineModule* m : modules_) m->processInput();
    forEachLiveScript(passes_[1], [](Script& s) { s.update(); });
    // Delayed calls and sequences run between update and lateUpdate, so lateUpdate sees what they
    // changed.
    runDelayedCalls();
    runSequences();
    forEachLiveScript(passes_[2], [](Script& s) { s.lateUpdate(); });

    for (EngineModule* m : modules_) m->render();
    for (EngineModule* m : modules_) m->beginGui();
    forEachLiveScript(passes_[3], [](Script& s) { s.onGui(); });
    for (EngineModule* m : modules_) m->endGui();

    // Comes after drawing and the GUI, so objects destroyed by scripts this frame stay in memory
    // until those are done.
    flushDestroys();
    for (EngineModule* m : modules_) m->endFrame(realTime_);
}

// Goes through all scripts, not a pass list, since these calls belong to none of the four passes.
// Scripts hear of it before the modules do.
void Engine::setApplicationPaused(bool paused) {
    forEachLiveScript([paused](Script& s) { s.onApplicationPause(paused); });
    for (EngineModule* m : modules_) m->applicationPause(paused);
}

void Engine::setApplicationFocus(bool focused) {
    forEachLiveScript([focused](Script& s) { s.onApplicationFocus(focused); });
}

// Tells the modules once, however often it is called. The objects themselves are freed by the
// destructor.
void Engine::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (EngineModule* m : modules_) m->quitting();
}

}  // namespace tillmark
