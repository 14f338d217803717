/*
 * Keeps the module factories sorted at each registration, so registeredModules can hand out the
 * list as it stands.
 */
#include "platform/engine/modules.hpp"

#include <algorithm>

namespace tillmark {

namespace {
// Filled by static initialisers before main; read-only afterwards.
std::vector<ModuleEntry>& entries() {
    // Made on first use, because registrations in other files may run before this file's statics.
    static std::vector<ModuleEntry> list;
    return list;
}
}  // namespace

bool registerModule(int order, ModuleFactory factory) {
    auto& list = entries();
    list.push_back({order, std::move(factory)});
    // Stable, so equal orders keep the sequence in which they were registered.
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.order < b.order; });
    return true;
}

const std::vector<ModuleEntry>& registeredModules() { return entries(); }

}  // namespace tillmark
