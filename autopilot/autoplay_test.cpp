/*
 * Runs the autopilot in a real GameHost, frame by frame at a fixed step, and judges it from
 * outside: by the text of its report and by the preferences left in the database. The autoplay
 * helper drives Autoplay directly, while the Session tests go through prepare and run, as a
 * recording and its replay need. Both reset the process's statics before building a host, so that
 * one run does not colour the next. The remaining tests need no host: they check which options
 * Session refuses and which mission texts parse.
 */
#include "autopilot/autoplay.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "autopilot/session.hpp"
#include "core/shared_services.hpp"
#include "platform/host/game_host.hpp"
#include "platform/physics/physics.hpp"

namespace tillmark::autopilot {
namespace {

namespace fs = std::filesystem;
constexpr double kDt = 1.0 / 60;

// A data folder of its own for each run of a test, gone afterwards.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& name)
        : path(fs::temp_directory_path() /
               ("tillmark-autopilot-" + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()))) {
        // Clears what a run that was cut short may have left. The folder is not created here, so a
        // test that writes its own files into it calls create_directories first.
        fs::remove_all(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const std::string& file) const { return (path / file).string(); }
};

// Every stored preference, one a line, in key order.
std::string dumpPrefs(const std::string& file) {
    // A file that cannot be opened gives an empty string, not a failure, so callers must check
    // that the dump holds something. The handle is closed either way, since SQLite may hand one
    // back even when opening fails.
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // quote() turns a value of any type into text that can be compared, and the fixed order
        // makes two databases match whatever order their rows were written in. If the statement
        // cannot be prepared, st stays null and the loop is skipped.
        sqlite3_prepare_v2(db, "SELECT key, kind, quote(value) FROM prefs ORDER BY key", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 3; ++c) out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + (c < 2 ? " " : "\n");
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The autopilot's own run of `missions`, frame by frame; `onLevel` may change
// the level's scene once it has loaded. Returns the report.
std::string autoplay(const std::string& missions, unsigned seed, const std::function<void(Engine&)>& onLevel = {}) {
    resetProcessStatics();
    GameHost host({"", "", seed, {}});
    Engine& engine = host.engine();
    EXPECT_TRUE(host.loadNow(engine.buildList().front()));
    std::string error;
    // The parse result is used unchecked, so `missions` must be valid text.
    Autoplay play(engine, *parseMissions(missions, error), kDt);
    bool changed = false;
    // The cap is 72000 frames, 20 minutes of game time at kDt, so a stuck run fails the check
    // below instead of hanging.
    for (int frame = 0; !play.finished() && frame < 60 * 60 * 20; ++frame) {
        play.beforeFrame();
        engine.frame(kDt);
        // Looked at after the frame, so the change is in place before the next beforeFrame can
        // start a pilot on the level. It is made once, in the first level loaded.
        if (onLevel && !changed && engine.activeScene().name == Landmarks{}.levelScene) {
            onLevel(engine);
            changed = true;
        }
    }
    EXPECT_TRUE(play.finished());
    std::ostringstream report;
    play.writeReport(report);
    return report.str();
}

// Walls all round the level's field, well clear of its cells.
void wallInTheField(Engine& engine) {
    Landmarks names;
    SceneReader reader(engine, names);
    std::vector<Vec2> cells = reader.standingCells();
    ASSERT_FALSE(cells.empty());
    Vec2 lo = cells.front(), hi = cells.front();
    for (Vec2 c : cells) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    // With cells from 0 to 9 the walls' outer faces stand at -2.5 and 11.5 and the inner ones at
    // -1.5 and 10.5, which leaves the gap of 1.5 clear on each side.
    const float gap = 1.5f, thick = 1;
    auto wall = [&](Vec2 a, Vec2 b) {
        GameObject& w = engine.createObject("Wall");
        // Vec2's y is the world's z here. A centre at height 1.5 and a size of 3 make the wall
        // stand from 0 to 3.
        w.transform().setPosition({(a.x + b.x) / 2, 1.5f, (a.y + b.y) / 2});
        auto& box = w.addComponent<BoxCollider>();
        box.size = {std::fabs(b.x - a.x), 3, std::fabs(b.y - a.y)};
    };
    Vec2 l{lo.x - gap - thick, lo.y - gap - thick}, h{hi.x + gap + thick, hi.y + gap + thick};
    // Each wall runs the full length of its side, so they overlap at the corners and leave no
    // opening.
    wall({l.x, l.y}, {h.x, l.y + thick});
    wall({l.x, h.y - thick}, {h.x, h.y});
    wall({l.x, l.y}, {l.x + thick, h.y});
    wall({h.x - thick, l.y}, {h.x, h.y});
}

TEST(Autoplay, ALevelWhoseFieldCannotBeReachedIsLostWithTheReason) {
    // Level 2 opens only once level 1 is won, so the lost first level ends the mode.
    std::string report = autoplay("1:2", 0, wallInTheField);
    EXPECT_NE(report.find("lost: no way to the field's cells"), std::string::npos) << report;
    EXPECT_NE(report.find("not played: level 1 was lost"), std::string::npos) << report;
    EXPECT_NE(report.find("won 0 of 2"), std::string::npos) << report;
}

TEST(Autoplay, TheSameSeedGivesTheSameReport) {
    // Through the menu: the levels of the mode up to the one asked for, in turn.
    std::string first = autoplay("1:2", 11);
    EXPECT_NE(first.find("won 2 of 2"), std::string::npos) << first;
    // The whole table is compared, seconds and cells included, so a drift in the driving shows
    // even when both runs win.
    EXPECT_EQ(autoplay("1:2", 11), first);
}

TEST(Session, AReplayOfARecordedRunEndsWithTheSamePreferences) {
    Folder played("played"), replayed("replayed"), files("files");
    fs::create_directories(files.path);
    auto run = [](SessionOptions options, const std::string& data) {
        resetProcessStatics();
        Session session;
        RunOptions run{data, "", 5, {}};
        double dt = kDt;
        auto error = session.prepare(options, {false, false, true, false}, run, dt);
        EXPECT_FALSE(error) << *error;
        // Built only after prepare, which is handed `run` and `dt` to work on.
        GameHost host(run);
        std::ostringstream out;
        int code = session.run(host, dt, [&] { host.engine().frame(dt); }, out);
        host.quit();
        return code;
    };
    EXPECT_EQ(run({"1:1", files / "run.rec", ""}, played.path.string()), 0);
    EXPECT_EQ(run({"", "", files / "run.rec"}, replayed.path.string()), 0);
    std::string before = dumpPrefs(played / "prefs.db");
    // Makes sure the first run saved something; otherwise two empty dumps would pass as equal.
    EXPECT_NE(before.find("levels0 0 1"), std::string::npos) << before;
    EXPECT_EQ(dumpPrefs(replayed / "prefs.db"), before);
}

TEST(Session, RefusesOptionsThatDoNotGoTogether) {
    Folder used("used"), files("files");
    fs::create_directories(used.path);
    fs::create_directories(files.path);
    { std::ofstream(used / "prefs.db") << ""; }
    { std::ofstream(files / "seven.rec") << "tillmark-input 2\nseed 7\ndt 0.02\nscene MainMenu\nscreen 1280 720\nprefs fresh\nlevel 0\nclock 0\nend 0\n"; }
    { std::ofstream(files / "odd.rec") << "tillmark-input 2\nseed 7\ndt 0.02\nscene MainMenu\nscreen 1280 720\nprefs fresh\nlevel 0\nclock 0\n0 action fly\nend 1\n"; }
    struct Case {
        SessionOptions options;
        CommandLine line;
        const char* says;
    };
    const Case cases[] = {
        {{"9:1", "", ""}, {}, "--autoplay takes all"},
        {{"1:9", "", ""}, {}, "--autoplay takes all"},
        {{"all", "", files / "seven.rec"}, {}, "takes neither"},
        {{"", "x.rec", files / "seven.rec"}, {}, "takes neither"},
        {{"all", "", ""}, {false, false, false, true}, "take no --script"},
        {{"", "x.rec", ""}, {false, false, false, true}, "--record records a played or autoplayed run"},
        {{"all", "", ""}, {false, false, true, false}, "already holds saved progress"},
        {{"", "", files / "missing.rec"}, {}, "cannot read the recording"},
        {{"", "", files / "seven.rec"}, {true, false, false, false}, "made with --seed 7"},
        {{"", "", files / "seven.rec"}, {false, true, false, false}, "another --dt"},
        {{"", "", files / "odd.rec"}, {}, "asks for 'fly'"},
    };
    for (const Case& c : cases) {
        Session session;
        // Seed 3 and a step of 1/60 differ from the 7 and 0.02 in the recordings, so the cases
        // that expect a clash over them get one. Every case is given the folder that already has a
        // prefs.db.
        RunOptions run{used.path.string(), "", 3, {}};
        double dt = kDt;
        auto error = session.prepare(c.options, c.line, run, dt);
        // Stops the test here, because the next line reads through `error`.
        ASSERT_TRUE(error) << c.says;
        EXPECT_NE(error->find(c.says), std::string::npos) << *error;
    }
}

TEST(ParseMissions, AllAModeOrOneLevel) {
    std::string error;
    EXPECT_EQ(parseMissions("all", error)->size(), 48u);
    auto mode = parseMissions("3", error);
    ASSERT_EQ(mode->size(), 8u);
    EXPECT_EQ(mode->front(), (Mission{3, 1}));
    EXPECT_EQ(mode->back(), (Mission{3, 8}));
    EXPECT_EQ(*parseMissions("6:8", error), (std::vector<Mission>{{6, 8}}));
    for (const char* bad : {"", "0", "7", "1:0", "1:9", "1:", ":2", "1:2:3", "x", "1 :2", "all2"})
        EXPECT_FALSE(parseMissions(bad, error)) << bad;
}

}  // namespace
}  // namespace tillmark::autopilot
