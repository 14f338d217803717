/*
 * Runs a real GameHost over a temporary data folder and checks what reaches its two databases. The
 * store test drives frames by hand and reads the values through a second PrefsStore, so it sees
 * the disk and not the host's memory. The analytics test queries the events table directly while
 * the host is still alive.
 */
#include "platform/host/game_host.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

namespace fs = std::filesystem;

// What a second process would read from the data folder right now.
int onDisk(const fs::path& dir, const std::string& key) {
    PrefsStore reader((dir / "prefs.db").string());
    // -1 stands for a key that has not been written yet.
    return reader.getInt(key, -1);
}

class GameHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tillmark_host_" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(GameHostTest, StoreIsFlushedEveryFewSecondsOnPauseAndOnQuit) {
    {
        GameHost host({dir.string(), "", 0, {}});
        ASSERT_TRUE(host.loadNow("GamePlay"));
        Prefs::setInt("totalCash", 100);
        for (int i = 0; i < 60; ++i) host.engine().frame(1.0 / 60);
        EXPECT_EQ(onDisk(dir, "totalCash"), -1);  // per-frame writes wait for the timer
        // With the first second of 60 frames this makes 210 frames, or 3.5 seconds, by which time
        // a flush must have happened.
        for (int i = 0; i < 150; ++i) host.engine().frame(1.0 / 60);
        EXPECT_EQ(onDisk(dir, "totalCash"), 100);

        Prefs::setInt("totalCash", 200);
        host.engine().setApplicationPaused(true);
        EXPECT_EQ(onDisk(dir, "totalCash"), 200);
        host.engine().setApplicationPaused(false);

        // No frame runs after this, so only the host's destructor can write it.
        Prefs::setInt("totalCash", 300);
    }  // quitting flushes
    EXPECT_EQ(onDisk(dir, "totalCash"), 300);
}

TEST_F(GameHostTest, AnalyticsEventsLandInTheDataFolder) {
    GameHost host({dir.string(), "", 0, {}});
    host.analytics().logEvent("paused", 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "analytics.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name, levels FROM events", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "paused");
    EXPECT_EQ(sqlite3_column_int(st, 1), 3);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
}  // namespace tillmark
