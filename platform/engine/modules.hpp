#pragma once
// Platform modules (physics, animation, the window with its renderer and
// sound) join every run by registering a factory here from their own source
// file; the host makes them in order with the run's engine and options.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"

namespace tillmark {

// What the window looks like; a run opens one only when its options carry these.
struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Tillmark";
    bool pace = true;   // hold each frame to the display's refresh rate
    bool sound = true;
};

// How a run is put together.
struct RunOptions {
    std::string dataDir;    // empty: nothing is written to disk
    std::string assetsDir;  // default: the source tree's assets folder
    unsigned seed = 0;
    std::optional<WindowOptions> window;  // unset: headless
};

using ModuleFactory = std::function<std::unique_ptr<EngineModule>(Engine&, const RunOptions&)>;

// Lower orders join the frame first (their hooks run earlier in each phase).
// A factory may return null to stay out of the run.
bool registerModule(int order, ModuleFactory factory);

struct ModuleEntry {
    int order;
    ModuleFactory make;
};
// The registered factories, in order.
const std::vector<ModuleEntry>& registeredModules();

}  // namespace tillmark
