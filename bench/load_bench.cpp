// Scene loading headless: from nothing to the first frame of GamePlay (a host
// made, the scene built, one frame run), then GamePlay loaded again and again
// as Restart does. The floors, measured in the same run: the smallest scene
// switched to the same way, and a run made with no scene and one frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

using namespace tillmark;

namespace {

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    Log::setInfoEcho(false);
    double first = 0, reload = 0, floor = 0;
    std::size_t objects = 0;
    {
        auto t0 = std::chrono::steady_clock::now();
        GameHost host({"", "", 1, {}});
        Prefs::setInt("modeselectionz", 1);
        GuiManagers::lvlNumber = 1;
        if (!host.loadNow("GamePlay")) return 1;
        host.engine().frame(1.0 / 60);
        first = ms(std::chrono::steady_clock::now() - t0);

        std::vector<double> again, empty;
        for (int i = 0; i < 20; ++i) {
            auto a = std::chrono::steady_clock::now();
            if (!host.loadNow("GamePlay")) return 1;
            again.push_back(ms(std::chrono::steady_clock::now() - a));
            host.engine().frame(1.0 / 60);
        }
        // The floor of a switch: the smallest scene of the game, switched to the same way.
        for (int i = 0; i < 20; ++i) {
            auto a = std::chrono::steady_clock::now();
            if (!host.loadNow("ProvingGround")) return 1;
            empty.push_back(ms(std::chrono::steady_clock::now() - a));
        }
        reload = median(again);
        floor = median(empty);
        objects = host.engine().objects().size();
    }
    // The floor of a start: a run made and one empty frame, after the first run,
    // so it pays nothing the first one already paid for the process.
    std::vector<double> starts;
    for (int i = 0; i < 5; ++i) {
        resetProcessStatics();
        auto a = std::chrono::steady_clock::now();
        GameHost host({"", "", 1, {}});
        host.engine().frame(1.0 / 60);
        starts.push_back(ms(std::chrono::steady_clock::now() - a));
    }
    const double startFloor = median(starts);
    std::printf("load_bench: start to the first frame of GamePlay %.1f ms (goal 20: %s); floor, a run with no scene: %.2f ms\n",
                first, first <= 20 ? "met" : "MISSED", startFloor);
    std::printf("load_bench: GamePlay loaded again: median %.2f ms (goal 3: %s), %zu objects; floor, ProvingGround: %.2f ms\n",
                reload, reload <= 3 ? "met" : "MISSED", objects, floor);
    return 0;
}
