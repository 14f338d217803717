// The autopilot plays all 48 missions headless at 60 frames a second, from the
// first scene through the menus, on a fresh store: its report, how long the
// run took on this machine, and how many seconds of play one wall second buys.
// It fails when a mission is lost.
#include <chrono>
#include <cstdio>
#include <iostream>

#include "autopilot/autoplay.hpp"
#include "core/shared_services.hpp"
#include "platform/host/game_host.hpp"

using namespace tillmark;

int main() {
    constexpr double kDt = 1.0 / 60.0;
    resetProcessStatics();
    GameHost host({"", "", 0, {}});
    Engine& engine = host.engine();
    if (engine.buildList().empty() || !host.loadNow(engine.buildList().front())) return 2;
    std::string error;
    autopilot::Autoplay play(engine, *autopilot::parseMissions("all", error), kDt);
    auto began = std::chrono::steady_clock::now();
    long long frames = 0;
    for (; !play.finished(); ++frames) {
        play.beforeFrame();
        engine.frame(kDt);
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    play.writeReport(std::cout);
    double played = static_cast<double>(frames) * kDt;
    std::printf("autoplay of all missions: %lld frames, %.0f s of play in %.1f s: %.0f s of play a second\n", frames,
                played, wall, played / wall);
    return play.won() == static_cast<int>(play.rows().size()) ? 0 : 1;
}
