/*
 * Holds the two process-wide lists that module factories and console extensions are registered in.
 */
#include "platform/host/host_modules.hpp"

#include <algorithm>

namespace tillmark {

std::vector<detail::HostModuleEntry>& detail::hostModules() {
    // Built on the first call, so static initialisers can register in whatever order they run.
    static std::vector<HostModuleEntry> list;
    return list;
}

std::vector<std::function<void(Console&)>>& detail::consoleExtensions() {
    static std::vector<std::function<void(Console&)>> list;
    return list;
}

bool registerHostModule(int order, HostModuleFactory factory) {
    auto& list = detail::hostModules();
    list.push_back({order, std::move(factory)});
    // Stable, so entries of equal order keep their registration order.
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.order < b.order; });
    return true;
}

bool registerConsoleExtension(std::function<void(Console&)> extension) {
    detail::consoleExtensions().push_back(std::move(extension));
    return true;
}

}  // namespace tillmark
