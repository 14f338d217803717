#include "platform/prefs/prefs.hpp"

#include <cassert>

namespace tillmark {

namespace {
PrefsStore* g_store = nullptr;
}

void Prefs::setStore(PrefsStore* s) { g_store = s; }

PrefsStore& Prefs::store() {
    assert(g_store && "no preferences store");
    return *g_store;
}

}  // namespace tillmark
