/*
 * Settles, plays and records runs that are driven by missions or by a recording instead of by
 * hand. prepare() must come first: it rejects clashing options, loads a recording into replay_ and
 * rewrites the caller's seed, frame time and data folder, so the host has to be built from those
 * values afterwards. run() then takes the replay path if replay_ is set and the autoplay path
 * otherwise. Both load a scene and loop over the caller's frame callback, feeding input or actions
 * in before each frame. Recording captures the starting state before the scene loads, and a replay
 * puts that state back at the same point.
 */
#include "autopilot/session.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "autopilot/autoplay.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/screen.hpp"
#include "platform/services/wall_clock.hpp"

namespace tillmark::autopilot {

namespace fs = std::filesystem;

namespace {

// The preferences store's file in a data folder (GameHost names it so).
constexpr const char* kPrefsFile = "prefs.db";
constexpr std::uintmax_t kMaxRecordingBytes = 512u << 20;

std::optional<std::string> freshFolder(std::string& out) {
    // mkdtemp replaces the six X's in place, so it needs this writable copy. The caller's string
    // is set only on success, which keeps the destructor from removing a folder that was never
    // made.
    std::string pattern = (fs::temp_directory_path() / "tillmark-autoplay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return "no fresh data folder could be made in " + fs::temp_directory_path().string();
    out = pattern;
    return std::nullopt;
}

// An action the autopilot took outside the input, done again; false when the
// recording asks for one this game does not know.
bool knownAction(const RecordedAction& a, Mission& m) {
    // The two arguments are joined back into the "M:L" form and go through the --autoplay parser,
    // so "2" and "5" are checked as "2:5". The mission is written only when the result is true.
    std::string error;
    if (a.name != "choose" || a.args.size() != 2) return false;
    auto missions = parseMissions(a.args[0] + ":" + a.args[1], error);
    if (!missions) return false;
    m = missions->front();
    return true;
}

}  // namespace

Session::~Session() {
    // Empty means no temporary folder was made, so a data folder the user named is left alone. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    if (freshFolder_.empty()) return;
    std::error_code ec;
    fs::remove_all(freshFolder_, ec);
}

std::optional<std::string> Session::prepare(const SessionOptions& o, const CommandLine& line, RunOptions& run,
                                            double& dt) {
    options_ = o;
    const bool drives = !o.autoplay.empty() || !o.replay.empty();
    if (!o.replay.empty() && (!o.autoplay.empty() || !o.record.empty()))
        return "--replay plays a recording by itself: it takes neither --autoplay nor --record";
    if (drives && line.scenario) return "--autoplay and --replay drive the run themselves: they take no --script";
    if (!o.record.empty() && line.scenario)
        return "--record records a played or autoplayed run; a scenario changes the game by more than its input";
    if (!o.autoplay.empty()) {
        // The parsed list is dropped here; only its validity matters. autoplay() parses the same
        // text again and dereferences the result unchecked, relying on this test.
        std::string error;
        if (!parseMissions(o.autoplay, error)) return error;
    }
    fs::path prefsCopy;
    if (!o.replay.empty()) {
        std::error_code ec;
        auto size = fs::file_size(o.replay, ec);
        if (ec) return "cannot read the recording " + o.replay;
        if (size > kMaxRecordingBytes) return "the recording " + o.replay + " is larger than 512 MiB";
        std::ifstream in(o.replay);
        auto recording = std::make_unique<Recording>();
        if (auto e = readRecording(in, *recording)) return o.replay + ": " + *e;
        const RecordingHeader& h = recording->header;
        if (line.seedGiven && run.seed != h.seed)
            return "the recording was made with --seed " + std::to_string(h.seed) + ", not " + std::to_string(run.seed);
        // The tolerance is relative, to forgive rounding only: for a 1/60 s frame it is about
        // 1.7e-14 s, so --dt 0.0167 is refused.
        if (line.dtGiven && std::fabs(dt - h.dt) > 1e-12 * h.dt)
            return "the recording was made with another --dt (" + std::to_string(h.dt) + " s)";
        // Every action is checked before the run starts, because replay() skips one it does not
        // know without a word, and the run would drift from the recording.
        for (const RecordedFrame& f : recording->frames)
            for (const RecordedAction& a : f.actions)
                if (Mission m; !knownAction(a, m)) return "the recording asks for '" + a.name + "', which this game does not do";
        if (!h.prefs.empty()) {
            // The header's name is resolved against the recording's own folder, so the two files
            // can be moved together.
            prefsCopy = fs::path(o.replay).parent_path() / h.prefs;
            if (!fs::is_regular_file(prefsCopy, ec)) return "the recording's preferences " + prefsCopy.string() + " are missing";
        }
        run.seed = h.seed;
        dt = h.dt;
        replay_ = std::move(recording);
    }
    // A game played by hand, recorded or not, keeps its usual data folder and saved progress.
    if (!drives) return std::nullopt;
    if (!line.dataGiven) {
        if (auto e = freshFolder(freshFolder_)) return e;
        run.dataDir = freshFolder_;
    } else if (std::error_code ec; fs::exists(fs::path(run.dataDir) / kPrefsFile, ec)) {
        return run.dataDir + " already holds saved progress; " + (replay_ ? "--replay" : "--autoplay") +
               " starts from a fresh data folder";
    }
    // This copy has to follow the check for saved progress above, which would otherwise find the
    // copied file and refuse the folder. A failure to create the folder surfaces as the copy's
    // error, since copy_file reuses ec.
    if (!prefsCopy.empty()) {
        std::error_code ec;
        fs::create_directories(run.dataDir, ec);
        fs::copy_file(prefsCopy, fs::path(run.dataDir) / kPrefsFile, ec);
        if (ec) return "cannot copy the recording's preferences into " + run.dataDir + ": " + ec.message();
    }
    return std::nullopt;
}

std::optional<std::string> Session::startRecording(GameHost& host, double dt, const std::string& scene) {
    if (options_.record.empty()) return std::nullopt;
    RecordingHeader h;
    h.seed = host.options().seed;
    h.dt = dt;
    h.scene = scene;
    h.screenWidth = Screen::width();
    h.screenHeight = Screen::height();
    h.level = GuiManagers::lvlNumber;
    if (const WallClock* clock = WallClock::of(host.engine())) h.clock = clock->utcNow().time_since_epoch().count();
    // The preferences the run starts from go beside the recording.
    host.prefs().flush();
    const std::string& data = host.options().dataDir;
    std::error_code ec;
    if (!data.empty() && fs::exists(fs::path(data) / kPrefsFile, ec)) {
        fs::path file(options_.record);
        h.prefs = file.filename().string() + ".prefs";
        // A recording named "my run.rec" gets "my_run.rec.prefs"; the changed name is used both in
        // the header and for the copy, so they agree.
        for (char& c : h.prefs)
            if (c == ' ') c = '_';
        fs::copy_file(fs::path(data) / kPrefsFile, file.parent_path() / h.prefs, fs::copy_options::overwrite_existing, ec);
        if (ec) return "cannot keep the starting preferences beside " + options_.record + ": " + ec.message();
    }
    std::string error;
    recorder_ = InputRecorder::start(options_.record, h, error);
    if (!recorder_) return error;
    return std::nullopt;
}

void Session::stopRecording() {
    // A failed finish is only reported on stderr and does not change the exit code. The reset
    // makes a second call harmless.
    if (recorder_ && !recorder_->finish()) std::fprintf(stderr, "tillmark: writing %s failed\n", options_.record.c_str());
    recorder_.reset();
}

int Session::run(GameHost& host, double dt, const std::function<void()>& frame, std::ostream& out) {
    // The replay ignores dt, since prepare() has already put the recording's frame time in the
    // caller's variable.
    return replay_ ? replay(host, frame, out) : autoplay(host, dt, frame, out);
}

int Session::autoplay(GameHost& host, double dt, const std::function<void()>& frame, std::ostream& out) {
    Engine& engine = host.engine();
    if (engine.buildList().empty()) {
        std::fprintf(stderr, "tillmark: the build list has no first scene to start from\n");
        return 2;
    }
    const std::string first = engine.buildList().front();
    // Must run before loadNow, so the header and the preferences copy hold the state the scene
    // starts from, not what its scripts make of it.
    if (auto e = startRecording(host, dt, first)) {
        std::fprintf(stderr, "tillmark: %s\n", e->c_str());
        return 2;
    }
    if (!host.loadNow(first)) return 2;
    std::string error;
    Autoplay play(engine, *parseMissions(options_.autoplay, error), dt, recorder_.get());
    auto began = std::chrono::steady_clock::now();
    long long frames = 0;
    for (; !play.finished() && !engine.quitRequested(); ++frames) {
        play.beforeFrame();
        frame();
    }
    stopRecording();
    play.writeReport(out);
    out.flush();
    // The time it took stays out of the report, which is the same for the same seed.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::fprintf(stderr, "tillmark: autoplay ran %lld frames (%.0f s of play) in %.1f s\n", frames,
                 static_cast<double>(frames) * dt, wall);
    // 1 means the missions were played but not all won; 2, above, means the run could not start.
    return play.won() == static_cast<int>(play.rows().size()) ? 0 : 1;
}

int Session::replay(GameHost& host, const std::function<void()>& frame, std::ostream& out) {
    // Copied because replay_ is moved from and reset below, while the header is still needed.
    const RecordingHeader h = replay_->header;
    if (Screen::width() != h.screenWidth || Screen::height() != h.screenHeight) {
        std::fprintf(stderr, "tillmark: the recording was made on a %dx%d screen, this one is %dx%d\n", h.screenWidth,
                     h.screenHeight, Screen::width(), Screen::height());
        return 2;
    }
    // Level and clock are restored before the scene loads, so scripts that read them on starting
    // see the recorded values.
    GuiManagers::lvlNumber = h.level;
    if (WallClock* clock = WallClock::of(host.engine())) clock->setNow(UtcTime(Ticks(h.clock)));
    if (!host.loadNow(h.scene)) return 2;
    InputReplay replay(std::move(*replay_));
    // From here drivesTheRun() is false for a replay, and a second run() would take the autoplay
    // path, so callers must ask before running and run once.
    replay_.reset();
    Engine& engine = host.engine();
    const std::string levelScene = Landmarks{}.levelScene;
    while (!replay.finished() && !engine.quitRequested()) {
        for (const RecordedAction& a : replay.actionsBeforeNextFrame())
            if (Mission m; knownAction(a, m)) chooseMission(m, levelScene);
        frame();
    }
    out << "replayed " << replay.frames() << " frames\n";
    return 0;
}

}  // namespace tillmark::autopilot
