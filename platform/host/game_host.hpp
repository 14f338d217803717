#pragma once
// Puts the platform together for one run: engine, scene files, preferences
// store, analytics, and the module that keeps the store flushed. The game, the
// tests and the benchmarks all start from here.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/modules.hpp"
#include "platform/engine/scene_loader.hpp"
#include "platform/prefs/prefs_store.hpp"
#include "platform/services/analytics.hpp"

namespace tillmark {

class GameHost {
public:
    explicit GameHost(RunOptions options);
    ~GameHost();

    Engine& engine() { return *engine_; }
    // A module of the run by type (the physics world, the renderer), or null.
    template <class T>
    T* module() const {
        for (auto& m : registered_)
            if (auto* p = dynamic_cast<T*>(m.get())) return p;
        return nullptr;
    }
    SceneFiles& scenes() { return *scenes_; }
    PrefsStore& prefs() { return *prefs_; }
    Analytics& analytics() { return *analytics_; }
    const RunOptions& options() const { return options_; }
    // Switches to the scene now; false (and an error line) when it is refused.
    bool loadNow(const std::string& scene);
    void quit();

    static std::string defaultAssetsDir();

private:
    class PrefsFlusher;
    RunOptions options_;
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<SceneFiles> scenes_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::unique_ptr<EngineModule>> registered_;
};

}  // namespace tillmark
