// tillmark: the game. Where there is a display (and without --headless) it
// opens the window: with --script it runs the scenario there, drawing every
// frame; without one it is the playable game, starting at "GamePlay". Headless
// runs take the script, or play the demo scenario of a level.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/host/console.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/window/window.hpp"

using namespace tillmark;

namespace {

struct Options {
    bool headless = false;
    std::string dataDir;
    double dt = 1.0 / 60.0;
    unsigned seed = 0;
    std::string script;
};

// The playable game: frames at the display's rate until the window closes.
int play(GameHost& host, WindowModule& window) {
    // A first run has chosen no mode or level yet: wheat, level 1.
    if (Prefs::getInt("modeselectionz") == 0) Prefs::setInt("modeselectionz", 1);
    if (GuiManagers::lvlNumber == 0) GuiManagers::lvlNumber = 1;
    if (!host.loadNow("GamePlay")) return 1;
    while (!host.engine().quitRequested()) window.runFrame();
    return 0;
}

void usage() {
    std::fprintf(stderr,
                 "usage: tillmark [--headless] [--data-dir DIR] [--dt SECONDS] [--seed N] [--script FILE|-]\n");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir" && next(v)) {
            o.dataDir = v;
        } else if (a == "--dt" && next(v)) {
            char* end = nullptr;
            o.dt = std::strtod(v.c_str(), &end);
            if (*end || !(o.dt > 0 && o.dt <= 1)) {
                std::fprintf(stderr, "--dt takes seconds per frame, above 0 and at most 1\n");
                return false;
            }
        } else if (a == "--seed" && next(v)) {
            char* end = nullptr;
            o.seed = static_cast<unsigned>(std::strtoul(v.c_str(), &end, 10));
            if (*end) return false;
        } else if (a == "--script" && next(v)) {
            o.script = v;
        } else if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tillmark";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/tillmark";
    return ".tillmark";
}

}  // namespace

int main(int argc, char** argv) {
    if (std::string error; !ScriptRegistry::instance().verify(error)) {
        std::fprintf(stderr, "tillmark: %s\n", error.c_str());
        return 2;
    }
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    RunOptions run{o.dataDir, {}, o.seed, {}};
    bool windowed = !o.headless && Window::displayAvailable();
    if (windowed) {
        WindowOptions w;
        // A scenario runs as fast as it can; the game keeps to the display.
        w.pace = o.script.empty();
        run.window = w;
    }

    Log::setInfoEcho(std::getenv("TILLMARK_LOG") != nullptr);
    GameHost host(run);
    WindowModule* window = host.module<WindowModule>();
    if (windowed && !window) std::fprintf(stderr, "tillmark: no window could be opened; running headless\n");
    if (window && o.script.empty()) {
        int code = play(host, *window);
        host.quit();
        return code;
    }
    bool demo = o.script.empty();
    if (demo) {
        o.script = GameHost::defaultAssetsDir() + "/demo/level_demo.txt";
        if (!o.headless) std::fprintf(stderr, "tillmark: playing the headless demo of a level\n");
    }
    Console console(host, o.dt, std::cout);
    console.setLevelNumber(&GuiManagers::lvlNumber);
    if (window) console.setFrameRunner([window, dt = o.dt] { window->runFrame(dt); });

    int code;
    if (o.script == "-") {
        code = console.run(std::cin, "<stdin>");
    } else {
        std::ifstream in(o.script);
        if (!in) {
            std::fprintf(stderr, "cannot read script %s\n", o.script.c_str());
            return 2;
        }
        code = console.run(in, o.script);
    }
    host.quit();
    return code;
}
