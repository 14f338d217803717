#include "platform/host/game_host.hpp"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/engine/log.hpp"
#include "platform/engine/modules.hpp"
#include "platform/render/material.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/services/random.hpp"

namespace tillmark {

// Flushes the store every few seconds while dirty, on pause and on quit.
class GameHost::PrefsFlusher : public EngineModule {
public:
    explicit PrefsFlusher(PrefsStore& s) : store_(s) {}
    void endFrame(double realTime) override { store_.tick(realTime); }
    void applicationPause(bool paused) override {
        if (paused) store_.flush();
    }
    void quitting() override { store_.flush(); }

private:
    PrefsStore& store_;
};

std::string GameHost::defaultAssetsDir() {
    if (const char* env = std::getenv("TILLMARK_ASSETS")) return env;
    return TILLMARK_ASSETS_DIR;
}

GameHost::GameHost(RunOptions options) : options_(std::move(options)) {
    if (options_.assetsDir.empty()) options_.assetsDir = defaultAssetsDir();
    std::string prefsPath, analyticsPath;
    if (!options_.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.dataDir, ec);
        if (ec) Log::error("Data folder " + options_.dataDir + " cannot be created: " + ec.message());
        prefsPath = options_.dataDir + "/prefs.db";
        analyticsPath = options_.dataDir + "/analytics.db";
    }
    prefs_ = std::make_unique<PrefsStore>(prefsPath);
    analytics_ = std::make_unique<Analytics>(analyticsPath);
    scenes_ = std::make_unique<SceneFiles>(options_.assetsDir);
    // Everything a run shares between its scripts and services is state of
    // this engine, made fresh here and gone with it.
    engine_ = std::make_unique<Engine>();
    Prefs::setStore(prefs_.get());
    Analytics::setCurrent(analytics_.get());
    Random::seed(options_.seed);
    engine_->setSceneSource(scenes_.get());
    std::string error;
    if (!scenes_->loadBuildList(*engine_, error)) Log::error(error);
    Materials::setDirectory(options_.assetsDir + "/materials");
    // The UI's input step comes first in its phase, the store's flush last.
    registered_.push_back(std::make_unique<UiSystem>(*engine_));
    for (const ModuleEntry& entry : registeredModules())
        if (auto m = entry.make(*engine_, options_)) registered_.push_back(std::move(m));
    registered_.push_back(std::make_unique<PrefsFlusher>(*prefs_));
    for (auto& m : registered_) engine_->addModule(m.get());
}

GameHost::~GameHost() {
    quit();
    // Modules let go of the run's services (audio, renderer) while the engine
    // that holds them is still there; the engine's state goes with it.
    registered_.clear();
    engine_.reset();
}

bool GameHost::loadNow(const std::string& scene) {
    std::string error;
    if (engine_->switchScene(scene, error)) return true;
    Log::error(error);
    return false;
}

void GameHost::quit() { engine_->shutdown(); }

}  // namespace tillmark
