// Frame times of the "GamePlay" scene drawn at 1280x720 under Xvfb on Mesa's
// llvmpipe with two threads, and the draw calls per frame. Run outside Xvfb,
// it starts itself again inside one, so the figures are comparable anywhere.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/window/window.hpp"

using namespace tillmark;

namespace {
constexpr int kWarmUp = 60;
constexpr int kFrames = 400;
constexpr double kGoalMs = 16.7;
constexpr int kGoalCalls = 200;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

struct Run {
    double median, p95, max, callsMedian, callsMax;
};

Run measure(WindowModule& window, int frames) {
    std::vector<double> ms, calls;
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        window.runFrame(1.0 / 60);
        window.finishGpu();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        calls.push_back(window.drawCalls());
    }
    return {percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 1.0), percentile(calls, 0.5),
            percentile(calls, 1.0)};
}

void report(const char* what, const Run& r) {
    std::printf("frame_bench: %s: frame time median %.2f ms, 95th percentile %.2f ms, max %.2f ms; "
                "draw calls per frame median %.0f, max %.0f\n",
                what, r.median, r.p95, r.max, r.callsMedian, r.callsMax);
}
}  // namespace

int main(int, char** argv) {
    if (!std::getenv("TILLMARK_FRAME_BENCH_INSIDE")) {
        setenv("TILLMARK_FRAME_BENCH_INSIDE", "1", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1280x720x24", argv[0], static_cast<char*>(nullptr));
        std::fprintf(stderr, "frame_bench: xvfb-run is missing (Debian package xvfb)\n");
        return 1;
    }
    Log::setInfoEcho(false);
    WindowOptions options;
    options.pace = false;  // measure the work, not the wait for the display
    options.sound = false;
    GameHost host({"", "", 1, options});
    WindowModule* window = host.module<WindowModule>();
    if (!window) {
        std::fprintf(stderr, "frame_bench: no window could be opened\n");
        return 1;
    }
    Prefs::setInt("modeselectionz", 1);
    GuiManagers::lvlNumber = 1;
    if (!host.loadNow("GamePlay")) return 1;
    for (int i = 0; i < kWarmUp; ++i) window->runFrame(1.0 / 60);
    std::printf("frame_bench: GamePlay at 1280x720, Xvfb, llvmpipe with LP_NUM_THREADS=2, %d frames each\n", kFrames);
    report("the first task prompt on screen", measure(*window, kFrames));
    // The player reads the prompt and drives off along the lane with the
    // accelerator held: the frames of most of a level.
    GameObject* ok = host.engine().findPath("/Canvas/PromptPanel/OkButton");
    if (Button* b = ok ? ok->getComponent<Button>() : nullptr) b->click();
    Input::keyDown("up");
    Run driving = measure(*window, kFrames);
    report("driving", driving);
    // The headlights are the spot lights lit per pixel: the dearest picture.
    if (Component* lights = host.engine().findFirst("LightSwitch")) {
        ScriptRegistry::instance().find("LightSwitch")->method("Switch")->call(*lights, {});
        report("driving with the headlights on", measure(*window, kFrames));
    }
    bool met = driving.median < kGoalMs && driving.callsMax < kGoalCalls;
    std::printf("frame_bench: goal while driving (median under %.1f ms, under %d draw calls): %s\n", kGoalMs, kGoalCalls,
                met ? "met" : "MISSED");
    return 0;
}
