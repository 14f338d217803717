// Frame times of the "GamePlay" scene drawn at 1280x720 under Xvfb on Mesa's
// llvmpipe with two threads while the tractor really drives, at each graphics
// setting, with the draw calls per frame and the process's peak memory; then
// "MainMenu", whose frames must keep to the level's budget. Run outside Xvfb,
// it starts itself again inside one, so the figures are comparable anywhere.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/graphics_quality.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/window/window.hpp"

using namespace tillmark;

namespace {
constexpr int kWarmUp = 60;
constexpr int kFrames = 400;
constexpr double kGoalMedianMs = 16.7;
constexpr double kGoalP95Ms = 25;
constexpr int kGoalCalls = 150;
// The smoother frame asked of the default setting with today's world.
constexpr double kSmoothMedianMs = 12;
constexpr double kSmoothP95Ms = 18;
constexpr double kGoalPeakMb = 200;
constexpr float kDrivingKmh = 15;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

struct Run {
    double median, p95, max, callsMedian, callsMax;
    double kmh = 0;  // the driven tractor's median speed while measured
};

// The player's side of a frame: a task prompt is read and dismissed at once,
// as it holds the brake while it is up.
void dismissPrompt(GameHost& host) {
    GameObject* panel = host.engine().findPath("/Canvas/PromptPanel");
    GameObject* ok = host.engine().findPath("/Canvas/PromptPanel/OkButton");
    if (!panel || !panel->activeInHierarchy() || !ok) return;
    if (Button* b = ok->getComponent<Button>()) b->click();
}

Run measure(GameHost& host, WindowModule& window, int frames, const Rigidbody* driven = nullptr) {
    std::vector<double> ms, calls, kmh;
    for (int i = 0; i < frames; ++i) {
        dismissPrompt(host);
        auto t0 = std::chrono::steady_clock::now();
        window.runFrame(1.0 / 60);
        window.finishGpu();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        calls.push_back(window.drawCalls());
        if (driven) kmh.push_back(driven->velocity().length() * 3.6);
    }
    Run r{percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 1.0), percentile(calls, 0.5), percentile(calls, 1.0)};
    if (driven) r.kmh = percentile(kmh, 0.5);
    return r;
}

void report(const char* what, const Run& r) {
    std::printf("frame_bench: %s: frame time median %.2f ms, 95th percentile %.2f ms, max %.2f ms; "
                "draw calls per frame median %.0f, max %.0f\n",
                what, r.median, r.p95, r.max, r.callsMedian, r.callsMax);
}

// The most memory the process has held, in megabytes.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The level from its first prompt: the player reads it, presses OK, then holds
// the accelerator key down (the game's own input, as the keyboard driver
// reads it) and drives off. Null when the level has no tractor to drive.
const Rigidbody* startDriving(GameHost& host, WindowModule& window) {
    Prefs::setInt("modeselectionz", 1);
    // A player who has driven before: the first start's controls hint is seen.
    Prefs::setInt("controlsHintShown", 1);
    GuiManagers::lvlNumber = 1;
    if (!host.loadNow("GamePlay")) return nullptr;
    for (int i = 0; i < kWarmUp; ++i) window.runFrame(1.0 / 60);
    Input::keyDown("up");
    for (int i = 0; i < kWarmUp * 2; ++i) {
        dismissPrompt(host);
        window.runFrame(1.0 / 60);
    }
    auto* tractor = host.engine().findFirst("TractorControlFLAT");
    return tractor ? tractor->gameObject().getComponent<Rigidbody>() : nullptr;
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
    std::printf("frame_bench: GamePlay at 1280x720, Xvfb, llvmpipe with LP_NUM_THREADS=2, %d frames each\n", kFrames);
    // The floor: a frame of the window with no scene in it.
    report("floor: an empty frame", measure(host, *window, kFrames));
    const char* names[] = {"low", "medium", "high"};
    bool met = true;
    for (int level : {GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High}) {
        GraphicsQuality::setLevel(level);
        const Rigidbody* driven = startDriving(host, *window);
        if (!driven) return 1;
        Run run = measure(host, *window, kFrames, driven);
        Input::keyUp("up");
        std::string what = std::string(names[level]) + " setting, driving at " + std::to_string(static_cast<int>(run.kmh)) +
                           " km/h (median)";
        report(what.c_str(), run);
        if (level != GraphicsQuality::kDefault) continue;
        bool drove = run.kmh > kDrivingKmh;
        if (!drove) std::printf("frame_bench: the tractor was not driving above %.0f km/h\n", kDrivingKmh);
        met = drove && run.median <= kGoalMedianMs && run.p95 <= kGoalP95Ms && run.callsMax <= kGoalCalls;
        std::printf("frame_bench: the smoother goal on the default setting (median at most %.0f ms, 95th percentile at "
                    "most %.0f ms): %s\n",
                    kSmoothMedianMs, kSmoothP95Ms,
                    drove && run.median <= kSmoothMedianMs && run.p95 <= kSmoothP95Ms ? "met" : "MISSED");
        // The headlights are the spot lights lit per pixel: the dearest picture.
        if (Component* lights = host.engine().findFirst("LightSwitch")) {
            ScriptRegistry::instance().find("LightSwitch")->method("Switch")->call(*lights, {});
            report("default setting, driving with the headlights on", measure(host, *window, kFrames, driven));
        }
    }
    GraphicsQuality::setLevel(GraphicsQuality::kDefault);
    double peak = peakMegabytes();
    std::printf("frame_bench: peak memory %.0f MB (goal at most %.0f MB)\n", peak, kGoalPeakMb);
    std::printf("frame_bench: goal on the default setting while driving (median at most %.1f ms, 95th percentile at most "
                "%.0f ms, at most %d draw calls, above %.0f km/h): %s\n",
                kGoalMedianMs, kGoalP95Ms, kGoalCalls, kDrivingKmh, met && peak <= kGoalPeakMb ? "met" : "MISSED");

    // The menu: its farm backdrop under the turning camera, with the main
    // panel, then with the level list and its locks over it.
    if (!host.loadNow("MainMenu")) return 1;
    Run menuMain = measure(host, *window, kFrames);
    report("MainMenu, the main panel", menuMain);
    GameObject* play = host.engine().findPath("/Canvas/MainPanel/PlayButton");
    if (Button* b = play ? play->getComponent<Button>() : nullptr) b->click();
    if (Component* camera = host.engine().findFirst("CameraClass"))
        ScriptRegistry::instance().find("CameraClass")->method("modes")->call(*camera, {ArgKind::Int, 1, 0, {}});
    Run menuLevels = measure(host, *window, kFrames);
    report("MainMenu, the level list", menuLevels);
    double worst = std::max(menuMain.median, menuLevels.median);
    int calls = static_cast<int>(std::max(menuMain.callsMax, menuLevels.callsMax));
    std::printf("frame_bench: the menu within the level's budget (median at most %.1f ms, at most %d draw calls): "
                "%.2f ms, %d calls: %s\n",
                kGoalMedianMs, kGoalCalls, worst, calls, worst <= kGoalMedianMs && calls <= kGoalCalls ? "met" : "MISSED");
    return 0;
}
