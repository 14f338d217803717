/*
 * Keeps the preferences store as a plain pointer in the current engine's state; setStore must come
 * before store, which asserts on null.
 */
#include "platform/prefs/prefs.hpp"

#include <cassert>

#include "platform/engine/engine.hpp"

namespace tillmark {

namespace {
struct Current {
    PrefsStore* store = nullptr;
};
}  // namespace

void Prefs::setStore(PrefsStore* s) { Engine::current().state<Current>().store = s; }

PrefsStore& Prefs::store() {
    PrefsStore* s = Engine::current().state<Current>().store;
    assert(s && "no preferences store");
    return *s;
}

}  // namespace tillmark
