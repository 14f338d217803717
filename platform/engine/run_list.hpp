#pragma once
// The enabled components of one kind in a run, in the order they were
// enabled, so a system walks just them every frame instead of every object and
// component. A component joins by deriving from RunListed<Itself>, calling
// joinRunList() from onEnable and leaveRunList() from onDisable; it also
// leaves when it is destroyed.
//
// Leaving only clears the member's place; the places close up before a walk
// (or once half the list is empty), so switching many off at once, as an
// unload does, stays linear and a walk never skips or repeats a member.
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
    std::size_t size() const { return items_.size() - holes_; }

    // Calls f(T&) for every member, in order. Members that join during the walk
    // are visited in it too; one that leaves before its turn is not.
    template <class F>
    void forEach(F&& f) {
        if (walking_ == 0) compact();
        ++walking_;
        // By index: a call may enable more members.
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (RunListed<T>* m = items_[i]) f(static_cast<T&>(*m));
        --walking_;
    }

private:
    friend class RunListed<T>;
    void add(RunListed<T>* m) {
        m->slot_ = items_.size();
        items_.push_back(m);
    }
    void remove(RunListed<T>* m) {
        items_[m->slot_] = nullptr;
        ++holes_;
        if (walking_ == 0 && holes_ * 2 > items_.size()) compact();
    }
    void compact() {
        if (holes_ == 0) return;
        std::size_t kept = 0;
        for (RunListed<T>* m : items_)
            if (m) {
                m->slot_ = kept;
                items_[kept++] = m;
            }
        items_.resize(kept);
        holes_ = 0;
    }

    std::vector<RunListed<T>*> items_;
    std::size_t holes_ = 0;
    int walking_ = 0;
};

template <class T>
class RunListed {
protected:
    RunListed() = default;
    ~RunListed() { leaveRunList(); }
    RunListed(const RunListed&) = delete;
    RunListed& operator=(const RunListed&) = delete;

    void joinRunList(Engine& engine) {
        if (list_) return;
        list_ = &RunList<T>::of(engine);
        list_->add(this);
    }
    void leaveRunList() {
        if (!list_) return;
        list_->remove(this);
        list_ = nullptr;
    }

private:
    friend class RunList<T>;
    RunList<T>* list_ = nullptr;
    std::size_t slot_ = 0;
};

}  // namespace tillmark
