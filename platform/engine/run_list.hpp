#pragma once
// The live components of one kind in a run, in the order they were made, so a
// system walks just them every frame instead of every object and component.
// A component joins by deriving from RunListed<Itself>.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/engine/engine.hpp"

namespace tillmark {

template <class T>
class RunListed;

template <class T>
class RunList {
public:
    static RunList& of(Engine& engine) { return engine.state<RunList<T>>(); }
    std::size_t size() const { return items_.size(); }
    // Only whole objects are handed out: a member is cast to T once its
    // constructor is done, never while it is being made or torn down.
    T* operator[](std::size_t i) const { return static_cast<T*>(items_[i]); }

private:
    friend class RunListed<T>;
    std::vector<RunListed<T>*> items_;
};

template <class T>
class RunListed {
protected:
    // One made outside any run (a bare one in a test) belongs to none.
    RunListed() {
        if (Engine::exists()) RunList<T>::of(Engine::current()).items_.push_back(this);
    }
    ~RunListed() {
        if (Engine::exists()) std::erase(RunList<T>::of(Engine::current()).items_, this);
    }
    RunListed(const RunListed&) = delete;
    RunListed& operator=(const RunListed&) = delete;
};

}  // namespace tillmark
