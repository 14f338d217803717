#pragma once
// Identity for everything that lives in a scene. Every object gets a slot in
// its engine's table; destroying it bumps the slot's generation, so a handle to
// it reads as empty afterwards instead of dangling.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace tillmark {

struct ObjectId {
    std::uint32_t index = 0;  // 0 = none
    std::uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
    explicit operator bool() const { return index != 0; }
};

class Object;

// The engine's table of live objects. Each table starts its generations in a
// range of its own, so a handle kept from an earlier engine in the same process
// (a static one, say) reads as empty in the next instead of naming a stranger.
class SlotTable {
public:
    SlotTable();
    ObjectId acquire(Object* o);
    void release(ObjectId id);
    Object* resolve(ObjectId id) const {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    // The table of the current engine (null when there is none).
    static SlotTable* current() { return current_; }
    static void setCurrent(SlotTable* t) { current_ = t; }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_{Slot{}};  // index 0 is never used
    std::vector<std::uint32_t> free_;
    std::uint32_t firstGeneration_;
    static inline SlotTable* current_ = nullptr;
};

// Objects made while no engine runs (a bare component in a test) get no slot:
// no handle can name them.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // The live object behind an id, or nullptr once it is gone.
    static Object* resolve(ObjectId id) {
        const SlotTable* t = SlotTable::current();
        return t ? t->resolve(id) : nullptr;
    }

private:
    ObjectId id_;
};

// Generation-checked reference to a scene object or component.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
    Handle(T& r) : Handle(&r) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    T* get() const { return id_ ? static_cast<T*>(Object::resolve(id_)) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    ObjectId id_;
};

}  // namespace tillmark
