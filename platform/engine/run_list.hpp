#pragma once
// The live components of one kind in a run, in the order they were made, so a
// system walks just them every frame instead of every object and component.
// A component joins by deriving from RunListed<Itself>.
#include <algorithm>
#include <vector>

#include "platform/engine/engine.hpp"

namespace tillmark {

template <class T>
struct RunList {
    std::vector<T*> items;
    static std::vector<T*>& of(Engine& engine) { return engine.state<RunList<T>>().items; }
};

template <class T>
class RunListed {
protected:
    // One made outside any run (a bare one in a test) belongs to none.
    RunListed() {
        if (Engine::exists()) RunList<T>::of(Engine::current()).push_back(static_cast<T*>(this));
    }
    ~RunListed() {
        if (Engine::exists()) std::erase(RunList<T>::of(Engine::current()), static_cast<T*>(this));
    }
    RunListed(const RunListed&) = delete;
    RunListed& operator=(const RunListed&) = delete;
};

}  // namespace tillmark
