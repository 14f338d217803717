// tillmark: the game. Where there is a display (and without --headless) it
// opens the window: with --script it runs the scenario there, drawing every
// frame; without one it is the playable game, starting at the first scene of
// the build list. Headless runs take the script, or play the demo scenario of
// a level. A script that loads no scene starts where the game starts.
// --autoplay lets the autopilot play missions (in the window or headless),
// --record writes a run's input to a file and --replay plays such a file back.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "autopilot/session.hpp"
#include "core/shared_services.hpp"
#include "platform/ads/ad_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/host/console.hpp"
#include "platform/host/game_host.hpp"
#include "platform/host/stop_signals.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/services/wall_clock.hpp"
#include "platform/window/window.hpp"

using namespace tillmark;

namespace {

struct Options {
    bool headless = false;
    std::string dataDir;
    double dt = 1.0 / 60.0;
    unsigned seed = 0;
    std::string script;
    int width = 1280, height = 720;  // of the window
    AdsSettings ads;
    autopilot::SessionOptions session;
    autopilot::CommandLine given;
};

bool loadFirstScene(GameHost& host) {
    const auto& scenes = host.engine().buildList();
    if (scenes.empty()) {
        std::fprintf(stderr, "tillmark: the build list names no scene\n");
        return false;
    }
    return host.loadNow(scenes.front());
}

// The playable game: frames at the display's rate until the window closes or
// the game quits. A recorded game keeps to a fixed frame time, so that its
// replay can.
int play(GameHost& host, WindowModule& window, autopilot::Session& session, double dt) {
    // Time in the background counts for the timers, as on a phone.
    if (WallClock* clock = WallClock::of(host.engine())) clock->followSystemClock();
    const auto& scenes = host.engine().buildList();
    if (auto error = session.startRecording(host, dt, scenes.empty() ? std::string() : scenes.front())) {
        std::fprintf(stderr, "tillmark: %s\n", error->c_str());
        return 2;
    }
    if (!loadFirstScene(host)) return 1;
    while (!host.engine().quitRequested()) window.runFrame(session.recording() ? dt : 0);
    session.stopRecording();
    return 0;
}

// Whether any line of the script loads a scene itself.
bool loadsAScene(const std::string& script) {
    std::istringstream in(script);
    std::string line, error;
    while (std::getline(in, line)) {
        auto words = splitConsoleLine(line, error);
        if (words && !words->empty() && words->front() == "load") return true;
    }
    return false;
}

void usage() {
    std::fprintf(stderr,
                 "usage: tillmark [--headless] [--data-dir DIR] [--dt SECONDS] [--seed N] [--size WIDTHxHEIGHT]\n"
                 "                [--script FILE|-] [--ads primary|secondary=fill:SHARE,latency:SECONDS]...\n"
                 "                [--autoplay all|MODE|MODE:LEVEL] [--record FILE] [--replay FILE]\n");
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
            if (v.empty()) {
                std::fprintf(stderr, "--data-dir takes a folder\n");
                return false;
            }
            o.dataDir = v;
            o.given.dataGiven = true;
        } else if (a == "--dt" && next(v)) {
            o.given.dtGiven = true;
            char* end = nullptr;
            o.dt = std::strtod(v.c_str(), &end);
            // From ten thousand frames a second to one frame a second.
            if (v.empty() || *end || !(o.dt >= 1e-4 && o.dt <= 1)) {
                std::fprintf(stderr, "--dt takes seconds per frame, from 0.0001 to 1\n");
                return false;
            }
        } else if (a == "--seed" && next(v)) {
            bool digits = !v.empty() && v.size() <= 10 && v.find_first_not_of("0123456789") == std::string::npos;
            unsigned long long seed = digits ? std::stoull(v) : 0;
            if (!digits || seed > 0xFFFFFFFFull) {
                std::fprintf(stderr, "--seed takes a whole number from 0 to 4294967295\n");
                return false;
            }
            o.seed = static_cast<unsigned>(seed);
            o.given.seedGiven = true;
        } else if (a == "--size" && next(v)) {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 320 || h < 180 ||
                w > 7680 || h > 4320) {
                std::fprintf(stderr, "--size takes the window's WIDTHxHEIGHT in pixels, from 320x180 to 7680x4320\n");
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--script" && next(v)) {
            if (v.empty()) {
                std::fprintf(stderr, "--script takes a file, or - for standard input\n");
                return false;
            }
            o.script = v;
        } else if (a == "--ads" && next(v)) {
            if (auto error = parseAdsOption(v, o.ads)) {
                std::fprintf(stderr, "--ads %s: %s\n", v.c_str(), error->c_str());
                return false;
            }
        } else if ((a == "--autoplay" || a == "--record" || a == "--replay") && next(v) && !v.empty()) {
            (a == "--autoplay" ? o.session.autoplay : a == "--record" ? o.session.record : o.session.replay) = v;
        } else if (a == "--data-dir" || a == "--dt" || a == "--seed" || a == "--script" || a == "--ads" ||
                   a == "--autoplay" || a == "--record" || a == "--replay") {
            std::fprintf(stderr, "%s needs a value\n", a.c_str());
            return false;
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

// The scenario to run: standard input, or a file that can be read. A folder, a
// missing file or a closed standard input is an error, not an empty script.
std::istream* openScript(const std::string& path, std::ifstream& file) {
    if (path == "-") return fcntl(STDIN_FILENO, F_GETFD) == -1 ? nullptr : &std::cin;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return nullptr;
    file.open(path);
    return file ? &file : nullptr;
}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tillmark";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/tillmark";
    return ".tillmark";
}

}  // namespace

int main(int argc, char** argv) {
    blockStopSignals();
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
    autopilot::Session session;
    o.given.scenario = !o.script.empty() || (!windowed && o.session.autoplay.empty() && o.session.replay.empty());
    if (auto error = session.prepare(o.session, o.given, run, o.dt)) {
        std::fprintf(stderr, "tillmark: %s\n", error->c_str());
        return 2;
    }
    if (windowed) {
        WindowOptions w;
        w.width = o.width;
        w.height = o.height;
        // A scenario runs as fast as it can; the game keeps to the display.
        w.pace = o.script.empty();
        run.window = w;
    }

    std::ifstream file;
    std::istream* script = nullptr;
    if (!o.script.empty()) {
        script = openScript(o.script, file);
        if (!script) {
            std::fprintf(stderr, "tillmark: cannot read script %s\n", o.script.c_str());
            return 2;
        }
    }

    Log::setInfoEcho(std::getenv("TILLMARK_LOG") != nullptr);
    GameHost host(run);
    if (AdServices* ads = AdServices::of(host.engine())) ads->configure(o.ads);
    StopSignals stop(host.engine());
    WindowModule* window = host.module<WindowModule>();
    if (windowed && !window) std::fprintf(stderr, "tillmark: no window could be opened; running headless\n");
    if (session.drivesTheRun()) {
        auto frame = window ? std::function<void()>([window, dt = o.dt] { window->runFrame(dt); })
                            : std::function<void()>([&host, dt = o.dt] { host.engine().frame(dt); });
        int code = session.run(host, o.dt, frame, std::cout);
        host.quit();
        return stop.received() ? 0 : code;
    }
    if (window && !script) {
        int code = play(host, *window, session, o.dt);
        host.quit();
        return code;
    }
    if (!script) {
        o.script = GameHost::defaultAssetsDir() + "/demo/level_demo.txt";
        script = openScript(o.script, file);
        if (!script) {
            std::fprintf(stderr, "tillmark: cannot read the demo %s\n", o.script.c_str());
            return 2;
        }
        if (!o.headless) std::fprintf(stderr, "tillmark: playing the headless demo of a level\n");
    }
    Console console(host, o.dt, std::cout);
    console.setLevelNumber(&GuiManagers::lvlNumber);
    if (window) console.setFrameRunner([window, dt = o.dt] { window->runFrame(dt); });

    // A script that loads no scene plays from where the game starts. A file is
    // read whole to know; standard input may be fed line by line as the run
    // goes, so there it is decided at the first command.
    std::stringstream text;
    if (o.script != "-") {
        text << script->rdbuf();
        if (!loadsAScene(text.str()) && !loadFirstScene(host)) return 2;
        script = &text;
    } else {
        console.setBeforeFirstCommand([&host](const Console::Args& first) -> std::optional<std::string> {
            if (first.front() == "load" || loadFirstScene(host)) return std::nullopt;
            return "the game's first scene cannot be loaded";
        });
    }
    int code = console.run(*script, o.script == "-" ? "<stdin>" : o.script);
    if (script->bad()) {
        std::fprintf(stderr, "tillmark: reading script %s failed\n", o.script.c_str());
        code = 2;
    }
    host.quit();
    // Stopped by SIGTERM or SIGINT: the store is flushed and that is a clean end.
    return stop.received() ? 0 : code;
}
