/*
 * Runs the event log against real SQLite files in a temporary folder and reads the rows back
 * through a separate raw connection, so the tests check what is on disk and not just what the
 * class reports. The same kind of raw connection can hold a lock to make writes fail. LogCapture
 * then shows how many error lines each situation produced.
 */
#include "platform/services/analytics.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"

namespace tillmark {
namespace {

namespace fs = std::filesystem;
using RawDb = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

std::int64_t nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// sqlite3_open normally hands back a handle even when it fails, and that handle must be closed
// too, so it is wrapped without looking at the result.
RawDb openRaw(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    return RawDb(db, &sqlite3_close);
}

// ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper: the
// calling test goes on with the failure recorded.
void execRaw(const RawDb& db, const char* sql) {
    ASSERT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
}

// What another program reading the file would see, in insertion order.
std::vector<AnalyticsEvent> eventsInFile(const std::string& path) {
    RawDb db = openRaw(path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT name, levels, at_ms FROM events ORDER BY id", -1, &st, nullptr);
    std::vector<AnalyticsEvent> rows;
    // A failed prepare leaves st null, so a file without the table reads as an empty list;
    // sqlite3_finalize accepts null.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        // SQLite's text pointer holds only until the next step or finalize, so the name is copied
        // into a std::string here.
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int(st, 1),
                        sqlite3_column_int64(st, 2)});
    }
    sqlite3_finalize(st);
    return rows;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a test opens the file again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int errorLines(const LogCapture& log) {
    return static_cast<int>(std::ranges::count(log.lines(), LogLevel::Error, &LogLine::level));
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setInfoEcho(false);
        // Process id and test name keep tests that run at the same time apart. A folder left by an
        // earlier process with the same id is cleared before use.
        dir_ = fs::temp_directory_path() /
               ("tillmark_analytics_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "analytics.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string path_;
};

TEST_F(AnalyticsTest, RecordsNameLevelsAndTimeOldestFirstAndStoresThemAtOnce) {
    Analytics analytics(path_);
    const std::int64_t before = nowMillis();
    analytics.logEvent("level_complete", 3);
    analytics.logEvent("tractor_bought", 0);
    analytics.logEvent("level_complete", 12);
    const std::int64_t after = nowMillis();

    EXPECT_EQ(analytics.count("level_complete"), 2);
    EXPECT_EQ(analytics.count("tractor_bought"), 1);
    EXPECT_EQ(analytics.count("harvest"), 0);

    const std::vector<AnalyticsEvent> events = analytics.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "level_complete");
    EXPECT_EQ(events[0].levels, 3);
    EXPECT_EQ(events[1].name, "tractor_bought");
    EXPECT_EQ(events[1].levels, 0);
    EXPECT_EQ(events[2].levels, 12);
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The first time is held against the clock read before logging, each later one against its
        // predecessor. Equal times are allowed because several events can fall within one
        // millisecond.
        EXPECT_GE(events[i].unixMillis, i == 0 ? before : events[i - 1].unixMillis);
        EXPECT_LE(events[i].unixMillis, after);
    }
    EXPECT_EQ(eventsInFile(path_), events);  // read while still open: nothing waits for a flush
}

TEST_F(AnalyticsTest, LaterSessionAppendsToTheFileButCountsOnlyItsOwnEvents) {
    std::vector<AnalyticsEvent> all;
    {
        // The scope ends the first session before the second opens the file; its events are copied
        // out while it still exists.
        Analytics first(path_);
        first.logEvent("session_start", 1);
        first.logEvent("field_ploughed", 2);
        all = first.events();
    }
    Analytics second(path_);
    second.logEvent("session_start", 4);
    EXPECT_EQ(second.count("session_start"), 1);
    EXPECT_EQ(second.count("field_ploughed"), 0);
    ASSERT_EQ(second.events().size(), 1u);
    // The file should hold the two earlier rows and then this one, although the second session
    // knows of only one event.
    all.push_back(second.events()[0]);
    EXPECT_EQ(eventsInFile(path_), all);
}

TEST_F(AnalyticsTest, WithoutAFileEventsStayInMemory) {
    // A plain file in place of a folder makes the path below it impossible to create, whatever
    // rights the user running the test has.
    std::ofstream(dir_ / "blocker") << "a file where the folder should be";
    const struct {
        const char* name;
        std::string path;
        int errors;
    } cases[] = {
        {"memory only", "", 0},
        {"unwritable folder", (dir_ / "blocker" / "analytics.db").string(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Analytics analytics(c.path);
        analytics.logEvent("level_complete", 1);
        analytics.logEvent("level_complete", 2);
        analytics.logEvent("tractor_bought", 0);
        EXPECT_EQ(analytics.count("level_complete"), 2);
        EXPECT_EQ(analytics.events().size(), 3u);
        // Three events but at most one error line: a missing file is reported once, not for each
        // event, and an empty path is not an error at all.
        EXPECT_EQ(errorLines(log), c.errors);
        if (c.errors > 0) {
            EXPECT_TRUE(log.containsError(c.path));
        }
    }
}

TEST_F(AnalyticsTest, DamagedFileIsMovedAsideAndANewOneTakesTheEvents) {
    const struct {
        const char* name;
        void (*make)(const std::string& path);
    } cases[] = {
        {"not a database", [](const std::string& path) { writeBytes(path, "session_start,1\n"); }},
        {"corrupt pages",
         [](const std::string& path) {
             {
                 Analytics old(path);
                 // 300 rows with 40-character names make the file long enough for the overwritten
                 // range below to fall inside it.
                 for (int i = 0; i < 300; ++i) old.logEvent(std::string(40, 'e'), i);
             }
             std::string bytes = readBytes(path);
             // Overwrites bytes 4096 to 12287 and leaves the start alone, so the file keeps its
             // SQLite header and the damage has to be found further in.
             for (std::size_t i = 4096; i < 4096 * 3 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xa5);
             writeBytes(path, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir_ / (std::string(c.name) + ".db")).string();
        c.make(path);
        // Read before the service opens the path, since opening moves the damaged file away; the
        // last check compares the moved copy with these bytes.
        const std::string original = readBytes(path);
        LogCapture log;
        Analytics analytics(path);
        // Checked before anything is logged: the constructor alone has to notice the damage.
        EXPECT_TRUE(log.containsError(path + ".damaged"));
        analytics.logEvent("session_start", 1);
        EXPECT_EQ(eventsInFile(path), analytics.events());
        EXPECT_EQ(readBytes(path + ".damaged"), original);
    }
}

TEST_F(AnalyticsTest, FailedWritesAreLoggedOnceAndStoredWithTheNextEvent) {
    Analytics analytics(path_);
    analytics.logEvent("session_start", 1);
    RawDb other = openRaw(path_);
    // An exclusive transaction on a second connection keeps the service from writing while leaving
    // the file itself intact.
    execRaw(other, "BEGIN EXCLUSIVE");

    LogCapture log;
    analytics.logEvent("level_complete", 1);
    // stored_ is still 1 here, and the failure just before has set failing_, so this second
    // failure adds no error line.
    analytics.logEvent("level_complete", 2);
    EXPECT_EQ(errorLines(log), 1);
    EXPECT_TRUE(log.containsError(path_));
    EXPECT_EQ(analytics.count("level_complete"), 2);

    execRaw(other, "COMMIT");
    // With the lock gone, this call writes indexes 1 to 3 together: the two events held back and
    // then the new one, so the file matches memory in order.
    analytics.logEvent("session_end", 0);
    EXPECT_EQ(errorLines(log), 1);
    EXPECT_EQ(eventsInFile(path_), analytics.events());

    // A new failure after a recovery is news again.
    execRaw(other, "BEGIN EXCLUSIVE");
    analytics.logEvent("session_start", 2);
    // The successful write cleared failing_, so the count goes from 1 to 2.
    EXPECT_EQ(errorLines(log), 2);
    execRaw(other, "COMMIT");
}

}  // namespace
}  // namespace tillmark
