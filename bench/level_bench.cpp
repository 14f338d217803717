// A whole 430-second GamePlay level, headless at 60 frames a second: how many
// simulated seconds one wall second buys, and the peak memory it takes.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/ui/widgets.hpp"

using namespace tillmark;

int main() {
    Log::setInfoEcho(false);
    GameHost host({"", "", 1});
    Prefs::setInt("modeselectionz", 1);
    GuiManagers::lvlNumber = 1;
    if (!host.loadNow("GamePlay")) return 1;
    constexpr double dt = 1.0 / 60.0;
    // The first task prompt holds the clock until it is dismissed.
    host.engine().frame(dt);
    GameObject* ok = host.engine().findPath("/Canvas/PromptPanel/OkButton");
    if (Button* b = ok ? ok->getComponent<Button>() : nullptr) b->click();
    constexpr int frames = 430 * 60 + 150;  // the level runs out, then its failed panel
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) host.engine().frame(dt);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    double simulated = frames * dt;
    std::printf("level_bench: %d frames (%.0f simulated s) in %.3f wall s: %.0f simulated s per wall s, %.1f us per frame\n",
                frames, simulated, wall, simulated / wall, wall * 1e6 / frames);
    std::printf("level_bench: peak memory %.1f MiB\n", ru.ru_maxrss / 1024.0);
    std::printf("level_bench: level failed on time-out: %s\n", Prefs::getInt("faileddd") == 10 ? "yes" : "NO");
    return Prefs::getInt("faileddd") == 10 ? 0 : 1;
}
