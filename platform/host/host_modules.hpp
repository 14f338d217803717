#pragma once
// Platform modules (physics, renderer, window, audio) join every run by
// registering a factory here from their own source file; the host makes them
// in order. Console extensions add their commands the same way.
#include <functional>
#include <memory>

#include "platform/engine/engine.hpp"

namespace tillmark {

class GameHost;
class Console;

using HostModuleFactory = std::function<std::unique_ptr<EngineModule>(GameHost&)>;
// Lower orders join the frame first (their hooks run earlier in each phase).
bool registerHostModule(int order, HostModuleFactory factory);
bool registerConsoleExtension(std::function<void(Console&)> extension);

namespace detail {
struct HostModuleEntry {
    int order;
    HostModuleFactory make;
};
std::vector<HostModuleEntry>& hostModules();
std::vector<std::function<void(Console&)>>& consoleExtensions();
}  // namespace detail

}  // namespace tillmark
