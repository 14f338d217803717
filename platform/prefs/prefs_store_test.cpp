/*
 * Exercises the preference store through its public calls, checking what a caller reads back, what
 * reaches the SQLite file and what is logged. Stores live in a folder made for the running test,
 * and a second store or a raw SQLite connection on the same path shows what was really committed.
 * The helpers at the top write and compare typed values, count commits in the write-ahead log and
 * imitate a disk that fills up. Many tests rely on scope: a store's destructor flushes and closes
 * it, so where a block or temporary ends decides when the data is on disk.
 */
#include "platform/prefs/prefs_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/log.hpp"

namespace tillmark {
namespace {

namespace fs = std::filesystem;
using Stored = std::variant<std::monostate, int, float, std::string>;

// Comparing bit patterns keeps apart what == confuses: 0.0f equals -0.0f, and a NaN does not equal
// itself.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A monostate matches none of the three branches, so nothing is written and the key stays missing.
void put(PrefsStore& store, const std::string& key, const Stored& value) {
    if (const int* i = std::get_if<int>(&value)) store.setInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) store.setFloat(key, *f);
    if (const std::string* s = std::get_if<std::string>(&value)) store.setString(key, *s);
}

// Every getter gives the stored value when the type matches and the default otherwise.
void expectHolds(const PrefsStore& store, const std::string& key, const Stored& value) {
    SCOPED_TRACE("key " + key);
    EXPECT_EQ(store.hasKey(key), !std::holds_alternative<std::monostate>(value));
    const int* i = std::get_if<int>(&value);
    const float* f = std::get_if<float>(&value);
    const std::string* s = std::get_if<std::string>(&value);
    // The defaults -99, -1.5f and "fallback" must differ from the values the tests store;
    // otherwise a getter that wrongly fell back would go unnoticed.
    EXPECT_EQ(store.getInt(key, -99), i ? *i : -99);
    EXPECT_EQ(bits(store.getFloat(key, -1.5f)), bits(f ? *f : -1.5f));
    EXPECT_EQ(store.getString(key, "fallback"), s ? *s : "fallback");
}

// A file that cannot be opened reads as an empty string, which changeCounter relies on when there
// is no log yet.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes can be read back at once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t n = 0;
    // The cast stops sign extension: a char holding 0xa5 would otherwise widen to 0xffffffa5 and
    // swamp the bytes before it. For example, 00 00 10 00 gives 4096. Near the end of the input
    // fewer than four bytes are used.
    for (std::size_t i = at; i < at + 4 && i < bytes.size(); ++i) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
    return n;
}

// The committed write transactions in a database's write-ahead log: frames
// whose salts match the log's header, counting those that end a commit.
std::uint32_t changeCounter(const std::string& path) {
    const std::string wal = readBytes(path + "-wal");
    // The log starts with a 32-byte header holding the page size at offset 8 and the two salts at
    // 16 and 20. A shorter or absent log has no commits to count.
    if (wal.size() < 32) return 0;
    const std::uint32_t pageSize = bigEndian(wal, 8);
    std::uint32_t commits = 0;
    // A frame is a 24-byte header followed by one page. With 4096-byte pages the frames start at
    // 32, 4152, 8272 and so on; a frame cut short at the end is not counted.
    for (std::size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
        // SQLite reuses a log from its start with new salts, so the first frame with other salts
        // is a leftover of an earlier round, and what follows it is too.
        if (bigEndian(wal, at + 8) != bigEndian(wal, 16) || bigEndian(wal, at + 12) != bigEndian(wal, 20)) break;
        // This field holds the database size in pages on the frame that ends a commit, and zero on
        // the frames before it.
        if (bigEndian(wal, at + 4) != 0) ++commits;
    }
    return commits;
}

// The listing itself holds a descriptor open while it runs. That adds the same one to each result,
// so compare two results rather than reading one as an exact count.
long openHandles() { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}); }

using RawDb = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Gives a connection that bypasses PrefsStore. Passed as a temporary to execRaw, it closes at the
// end of that statement; if it was the last connection, SQLite then copies the log into the main
// file and removes it.
RawDb openRaw(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    return RawDb(db, &sqlite3_close);
}

void execRaw(const RawDb& db, const char* sql) {
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper: the
    // test is marked failed but the caller carries on.
    ASSERT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
}

// A disk that fills up: while one exists it is SQLite's default file system,
// and a write that would take any file past the limit fails as on a full disk.
class FullDisk {
public:
    // Starts from a copy of the current default file system, so that functions not replaced here,
    // such as deleting a file, keep working as before. The limit is in bytes and applies to each
    // file by itself, not to their sum.
    explicit FullDisk(sqlite3_int64 limit) : limit_(limit), real_(sqlite3_vfs_find(nullptr)), vfs_(*real_) {
        vfs_.zName = "tillmark-full-disk";
        // SQLite allocates this many bytes per open file. The layout must agree with open(), which
        // looks for the real file directly behind File.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;  // ours, then the real file's
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        // The 1 makes it the default, so connections opened from now on use it without naming it;
        // those already open keep their old one.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Connections opened through this object still call into it, so they must be closed before it
    // is destroyed.
    ~FullDisk() { sqlite3_vfs_unregister(&vfs_); }
    // SQLite keeps the address of vfs_, and vfs_ keeps the address of this object; a copy would
    // leave both pointing at the original.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Takes effect on files that are already open, because write() reads the limit through the
    // file's disk pointer at each call.
    void setLimit(sqlite3_int64 limit) { limit_ = limit; }

private:
    struct File {
        // Must stay the first member: SQLite passes back a pointer to it, which real(), write()
        // and open() cast to File.
        sqlite3_file base;
        FullDisk* disk;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // One template serves the method table's differing signatures: the template argument picks the
    // slot in the real file's table, and Args is deduced from the type of the slot in kMethods
    // being filled.
    template <auto method, class... Args>
    static int forward(sqlite3_file* f, Args... args) {
        return (real(f)->pMethods->*method)(real(f), args...);
    }
    // Written out because xShmBarrier returns nothing, while forward returns an int.
    static void barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        // Refuses the whole write before a byte reaches the real file. With a limit of 10000,
        // writing 4096 bytes at offset 8192 would end at 12288 and fails, while the same write at
        // 4096 ends at 8192 and goes through.
        if (offset + amount > reinterpret_cast<File*>(f)->disk->limit_) return SQLITE_FULL;
        return forward<&sqlite3_io_methods::xWrite>(f, data, amount, offset);
    }
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* file = reinterpret_cast<File*>(f);
        file->disk = static_cast<FullDisk*>(vfs->pAppData);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        // The real file system is called with its own object, not our copy, whose pAppData now
        // points at a FullDisk.
        const int rc = file->disk->real_->xOpen(file->disk->real_, name, file->real, flags, outFlags);
        // SQLite closes a file whose methods are set, even after a failed open.
        file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
        return rc;
    }

    // Version 2: the write-ahead log's shared memory, but no memory mapping.
    static constexpr sqlite3_io_methods kMethods = {
        2,
        &forward<&sqlite3_io_methods::xClose>,
        &forward<&sqlite3_io_methods::xRead>,
        &write,
        &forward<&sqlite3_io_methods::xTruncate>,
        &forward<&sqlite3_io_methods::xSync>,
        &forward<&sqlite3_io_methods::xFileSize>,
        &forward<&sqlite3_io_methods::xLock>,
        &forward<&sqlite3_io_methods::xUnlock>,
        &forward<&sqlite3_io_methods::xCheckReservedLock>,
        &forward<&sqlite3_io_methods::xFileControl>,
        &forward<&sqlite3_io_methods::xSectorSize>,
        &forward<&sqlite3_io_methods::xDeviceCharacteristics>,
        &forward<&sqlite3_io_methods::xShmMap>,
        &forward<&sqlite3_io_methods::xShmLock>,
        &barrier,
        &forward<&sqlite3_io_methods::xShmUnmap>,
        nullptr, nullptr,
    };

    sqlite3_int64 limit_;
    // Declared before vfs_, which is initialized by copying what this points to; members are
    // initialized in declaration order.
    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
};

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setInfoEcho(false);
        // The process id and test name keep tests running in parallel out of each other's files.
        // Clearing the folder first matters when an aborted run with the same process id left one
        // behind.
        dir_ = fs::temp_directory_path() /
               ("tillmark_prefs_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Builds a path and creates nothing, so a test decides itself whether the file exists before a
    // store opens it.
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(PrefsStoreTest, TypedReadsGiveStoredValueOrTheCallersDefault) {
    PrefsStore store("");
    const std::vector<std::pair<std::string, Stored>> cases = {
        {"missing", std::monostate{}},
        {"coins", 1250},
        {"debt", -40},
        {"volume", 0.75f},
        {"farm", std::string("Lindenhof")},
        {"digits", std::string("123")},
        {"blank", std::string()},
        {"Volume", 3},  // keys are case-sensitive: distinct from "volume"
    };
    // Writing everything before checking anything lets keys collide if they can: were case
    // ignored, "Volume" would replace the 0.75 stored under "volume".
    for (const auto& [key, value] : cases) put(store, key, value);
    for (const auto& [key, value] : cases) expectHolds(store, key, value);

    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(bits(store.getFloat("missing")), bits(0.0f));
    EXPECT_EQ(store.getString("missing"), "");
}

TEST_F(PrefsStoreTest, WritingAnotherTypeReplacesTheValue) {
    PrefsStore store("");
    store.setInt("slot", 7);
    store.setFloat("slot", 1.25f);
    // Besides the new value, this checks that the int getter falls back to its default, so no
    // trace of the 7 remains.
    expectHolds(store, "slot", 1.25f);
    store.setString("slot", "seven");
    expectHolds(store, "slot", std::string("seven"));
    store.setInt("slot", 8);
    expectHolds(store, "slot", 8);
}

TEST_F(PrefsStoreTest, MemoryOnlyStoreFlushesWithoutWritingAnything) {
    LogCapture log;
    {
        PrefsStore store("");
        store.setInt("coins", 5);
        EXPECT_TRUE(store.dirty());
        EXPECT_TRUE(store.flush());
        EXPECT_FALSE(store.dirty());
    }
    EXPECT_FALSE(PrefsStore("").hasKey("coins"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PrefsStoreTest, EveryValueSurvivesReopenBitForBit) {
    // Values that a careless round trip would change: 0.1f can lose bits as text, -0.0f its sign,
    // and a NaN its payload bits. "007" must not turn into the number 7, and the explicit length 3
    // keeps the text after the NUL, where a C string would end after "a".
    const std::vector<std::pair<std::string, Stored>> cases = {
        {"int.min", std::numeric_limits<int>::min()},
        {"int.max", std::numeric_limits<int>::max()},
        {"int.zero", 0},
        {"float.tenth", 0.1f},
        {"float.negzero", -0.0f},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.inf", -std::numeric_limits<float>::infinity()},
        {"float.nan", std::bit_cast<float>(0x7fc12345u)},
        {"string.empty", std::string()},
        {"string.digits", std::string("007")},
        {"string.nul", std::string("a\0b", 3)},
        {"string.unicode", std::string("Mähdrescher 🚜")},
        {"größe", 3},
        {"トラクター", std::string("赤")},
        {"", 11},
    };
    const std::string path = file("prefs.db");
    {
        PrefsStore store(path);
        for (const auto& [key, value] : cases) put(store, key, value);
        EXPECT_TRUE(store.flush());
        EXPECT_FALSE(store.dirty());
    }
    PrefsStore reopened(path);
    EXPECT_EQ(reopened.path(), path);
    for (const auto& [key, value] : cases) expectHolds(reopened, key, value);
}

TEST_F(PrefsStoreTest, KeyChangingTypeBetweenSessionsKeepsOnlyTheLatestValue) {
    const std::string path = file("prefs.db");
    {
        PrefsStore store(path);
        store.setInt("morph", 5);
    }  // the destructor flushes
    {
        PrefsStore store(path);
        expectHolds(store, "morph", 5);
        store.setString("morph", "five");
    }
    {
        PrefsStore store(path);
        expectHolds(store, "morph", std::string("five"));
        store.setFloat("morph", 5.5f);
    }
    // The temporary store lives until the whole statement ends, so it stays open while expectHolds
    // reads from it.
    expectHolds(PrefsStore(path), "morph", 5.5f);
}

TEST_F(PrefsStoreTest, FlushWritesOnlyChangedKeysInOneTransaction) {
    const std::string path = file("prefs.db");
    PrefsStore store(path);
    for (int i = 0; i < 50; ++i) store.setInt("field." + std::to_string(i), i);
    const std::uint32_t before = changeCounter(path);
    ASSERT_TRUE(store.flush());
    // Fifty changed keys add one commit; a transaction per key would add fifty.
    EXPECT_EQ(changeCounter(path), before + 1);

    // A key rewritten behind the store's back shows whether a later flush touches it.
    execRaw(openRaw(path), "UPDATE prefs SET value = 999 WHERE key = 'field.0'");
    store.setInt("field.1", -1);
    // Read after the raw update, which is a commit of its own and must not be credited to the
    // store.
    const std::uint32_t afterEdit = changeCounter(path);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(changeCounter(path), afterEdit + 1);

    // Rewriting equal values, or flushing with nothing changed, leaves the file alone.
    store.setInt("field.1", -1);
    store.setInt("field.2", 2);
    EXPECT_FALSE(store.dirty());
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(changeCounter(path), afterEdit + 1);

    PrefsStore reopened(path);
    // Had the second flush written all fifty keys again, the store's own 0 would have replaced the
    // 999.
    EXPECT_EQ(reopened.getInt("field.0"), 999);
    EXPECT_EQ(reopened.getInt("field.1"), -1);
    EXPECT_EQ(reopened.getInt("field.49"), 49);
}

TEST_F(PrefsStoreTest, ZeroAndNegativeZeroAreDifferentWrites) {
    PrefsStore store(file("prefs.db"));
    store.setFloat("tilt", 0.0f);
    ASSERT_TRUE(store.flush());
    // The two zeros compare equal with ==, so a store that used it to detect changes would drop
    // this write.
    store.setFloat("tilt", -0.0f);
    EXPECT_TRUE(store.dirty());
}

TEST_F(PrefsStoreTest, TickFlushesOnceTheFirstUnflushedWriteIsAnIntervalOld) {
    const std::string path = file("prefs.db");
    PrefsStore store(path);
    // Sets the time the next write is dated by. That write is expected to be 2.9 old at 12.9 and
    // flushed at 13.0; if the second write restarted the wait, the flush would come no earlier
    // than 14.0.
    store.tick(10.0);
    store.setInt("coins", 1);
    store.tick(11.0);
    store.setInt("coins", 2);  // later writes do not postpone the flush
    store.tick(12.9);
    EXPECT_TRUE(store.dirty());
    store.tick(13.0);
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(PrefsStore(path).getInt("coins"), 2);

    store.setFlushInterval(0.5);
    // Moves the clock on before the write. Dated by the earlier tick at 13.0, the value would
    // already be overdue at 30.4 and the check there would fail.
    store.tick(30.0);
    store.setInt("coins", 3);
    store.tick(30.4);
    EXPECT_TRUE(store.dirty());
    store.tick(30.5);
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(PrefsStore(path).getInt("coins"), 3);
}

TEST_F(PrefsStoreTest, FailedFlushKeepsKeysDirtyUntilARetrySucceeds) {
    // Another writer blocks the transaction; with the write-ahead log a reader blocks nothing.
    const struct {
        const char* name;
        const char* hold;
        // Whether the flush is expected to fail while the other connection holds its transaction.
        bool blocks;
    } others[] = {
        {"writer", "BEGIN EXCLUSIVE", true},
        {"reader", "BEGIN; SELECT count(*) FROM prefs", false},
    };
    for (const auto& b : others) {
        SCOPED_TRACE(b.name);
        const std::string path = file(std::string(b.name) + ".db");
        PrefsStore store(path);
        store.tick(0.0);
        store.setInt("coins", 40);
        // Opened after the store, which has created the prefs table by then; the reader's SELECT
        // needs it.
        RawDb other = openRaw(path);
        execRaw(other, b.hold);
        if (!b.blocks) {
            EXPECT_TRUE(store.flush());
            execRaw(other, "COMMIT");
            EXPECT_EQ(PrefsStore(path).getInt("coins"), 40);
            continue;
        }

        // Captured only from here on, so that the line count further down covers this flush and
        // the ticks after it.
        LogCapture log;
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(store.dirty());
        EXPECT_TRUE(log.containsError(path));

        // tick retries once the interval is up (still blocked at 5.0), then
        // waits a full interval again rather than retrying every frame.
        store.tick(5.0);
        execRaw(other, "COMMIT");
        // The lock is gone, yet only 2.9 has passed since the retry at 5.0, so the key must still
        // wait. At 8.0 the interval of 3.0 is complete.
        store.tick(7.9);
        EXPECT_TRUE(store.dirty());
        EXPECT_EQ(log.lines().size(), 1u) << "a failure is reported once, not at every retry";

        store.tick(8.0);
        EXPECT_FALSE(store.dirty());
        EXPECT_TRUE(log.contains("saved to " + path + " again"));
        EXPECT_EQ(PrefsStore(path).getInt("coins"), 40);
    }
}

TEST_F(PrefsStoreTest, FullDiskSavesWhatFitsAndReportsOnce) {
    const std::string path = file("prefs.db");
    // Creates the file and its table while there is still room, which also gives the limit below a
    // file size to start from.
    PrefsStore(path).setInt("coins", 1);
    // Room for the small keys, each its own commit appended to the log, but not for the replay.
    FullDisk disk(static_cast<sqlite3_int64>(fs::file_size(path)) + 64 * 4096);
    // Opened after the disk is registered, so its writes go through it, and declared after it, so
    // it is destroyed first.
    PrefsStore store(path);
    store.tick(0.0);
    for (int i = 0; i < 20; ++i) store.setInt("field." + std::to_string(i), i);
    // That is 1048576 bytes, against room for 64 * 4096 = 262144 beyond the file's first size.
    const std::string replay(1 << 20, 'r');  // far more than the disk has left
    store.setString("replay", replay);
    store.setString("farm", "Lindenhof");

    LogCapture log;
    // Counts errors alone and looks at the log anew at each call, so lines of other levels do not
    // disturb the result.
    const auto errors = [&] {
        return std::ranges::count(log.lines(), LogLevel::Error, &LogLine::level);
    };
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.dirty());
    // The 22 are the twenty fields, the replay and the farm; one oversized value must not cost the
    // others their save.
    EXPECT_TRUE(log.containsError("could not save 1 of 22 changed keys to " + path));
    store.tick(3.0);
    store.tick(6.0);
    EXPECT_EQ(errors(), 1) << "retries that fail again say nothing more";
    {
        PrefsStore saved(path);
        EXPECT_EQ(saved.getInt("field.19"), 19);
        EXPECT_EQ(saved.getString("farm"), "Lindenhof");
        EXPECT_FALSE(saved.hasKey("replay"));
    }

    disk.setLimit(std::numeric_limits<sqlite3_int64>::max());
    // A full interval after the retry at 6.0, so this tick tries again, now with room for the
    // replay.
    store.tick(9.0);
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(PrefsStore(path).getString("replay"), replay);
}

TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideReportedAndReplaced) {
    // Each case leaves a file at the path that the store must not trust.
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to plain function pointers.
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& path) { writeBytes(path, "volume=3\nfarm=Lindenhof\n"); }},
        {"corrupt pages",
         [](const std::string& path) {
             {
                 // The inner block ends before the bytes are read, so the store has flushed and
                 // closed and the rows are in the main file. Four hundred strings make it long
                 // enough to have pages to spoil.
                 PrefsStore store(path);
                 for (int i = 0; i < 400; ++i) store.setString("field." + std::to_string(i), std::string(40, 'x'));
             }
             std::string bytes = readBytes(path);
             // Overwrites bytes 4096 to 12287 and spares the start of the file, where SQLite's
             // header is. It still passes for a database, so the damage has to be found by
             // checking its pages.
             for (std::size_t i = 4096; i < 4096 * 3 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xa5);
             writeBytes(path, bytes);
         }},
        {"another program's tables",
         [](const std::string& path) {
             // A sound SQLite file that passes the integrity check; only comparing its tables with
             // the expected ones gives it away.
             execRaw(openRaw(path), "CREATE TABLE scores (player TEXT, points INTEGER)");
         }},
        {"prefs table of another shape",
         [](const std::string& path) {
             execRaw(openRaw(path), "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT);"
                                    "INSERT INTO prefs VALUES ('volume', '3')");
         }},
        {"unknown kind of value",
         [](const std::string& path) {
             // A real store creates the file, so its tables match and just the row's content is
             // wrong.
             PrefsStore(path).setInt("volume", 3);
             execRaw(openRaw(path), "UPDATE prefs SET kind = 7");
         }},
        {"int out of range",
         [](const std::string& path) {
             PrefsStore(path).setInt("volume", 3);
             // 1 << 40 is 1099511627776, far beyond the 2147483647 a 32-bit int can hold, though
             // SQLite stores it without complaint.
             execRaw(openRaw(path), "UPDATE prefs SET value = 1 << 40");
         }},
        {"string kind holding a number",
         [](const std::string& path) {
             PrefsStore(path).setString("volume", "3");
             execRaw(openRaw(path), "UPDATE prefs SET value = 3");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(std::string(c.name) + ".db");
        c.make(path);
        // Taken before the store opens the file, to prove later that the damaged copy was moved
        // without being altered.
        const std::string original = readBytes(path);

        LogCapture log;
        // Both counts are taken with no store open, so a connection left behind by the failed
        // first attempt shows as a difference.
        const auto handlesBefore = openHandles();
        {
            PrefsStore store(path);
            EXPECT_FALSE(store.hasKey("volume"));
            EXPECT_FALSE(store.hasKey("field.0"));
            store.setInt("volume", 9);
        }
        EXPECT_EQ(openHandles(), handlesBefore) << "the damaged file's connection is closed";
        const std::string damaged = path + ".damaged";
        // The space after the path makes the match mean the original name; without it, the path
        // would also be found as the beginning of the damaged file's name.
        const bool reported = std::ranges::any_of(log.lines(), [&](const LogLine& l) {
            return l.level == LogLevel::Error && l.text.find(path + " ") != std::string::npos &&
                   l.text.find(damaged) != std::string::npos;
        });
        EXPECT_TRUE(reported);
        EXPECT_EQ(readBytes(damaged), original);
        EXPECT_EQ(PrefsStore(path).getInt("volume"), 9);
    }
}

TEST_F(PrefsStoreTest, RepeatedDamageNeverOverwritesAnEarlierDamagedFile) {
    const std::string path = file("prefs.db");
    const std::vector<std::string> expectedNames = {path + ".damaged", path + ".damaged.1", path + ".damaged.2"};
    for (std::size_t round = 0; round < expectedNames.size(); ++round) {
        // Replaces the fresh database that the previous round's store left at this path when it
        // closed.
        writeBytes(path, "junk from round " + std::to_string(round));
        LogCapture log;
        PrefsStore store(path);
        EXPECT_TRUE(log.containsError(expectedNames[round]));
    }
    // Checked after the last round, so a later move that overwrote an earlier file would show up
    // here.
    for (std::size_t round = 0; round < expectedNames.size(); ++round) {
        EXPECT_EQ(readBytes(expectedNames[round]), "junk from round " + std::to_string(round));
    }
}

// SQLite drops a log that does not belong to its file, so the fresh file
// replays nothing of it.
TEST_F(PrefsStoreTest, ALogLeftBesideADamagedFileIsNotReplayedIntoTheNewOne) {
    const std::string path = file("prefs.db");
    const std::string junk(3 * 4096, 'j');  // pages' worth, so SQLite looks at the log beside it
    writeBytes(path, junk);
    // These 24 bytes are fewer than a log header's 32, so there is nothing in them to replay.
    writeBytes(path + "-wal", "a log of some other file");
    {
        LogCapture log;
        PrefsStore store(path);
        store.setInt("coins", 5);
        EXPECT_TRUE(store.flush());
    }
    EXPECT_EQ(readBytes(path + ".damaged"), junk);
    PrefsStore reopened(path);
    EXPECT_EQ(reopened.getInt("coins"), 5);
}

TEST_F(PrefsStoreTest, LockedFileIsNotDamagedAndIsReadOnceItCanBeOpened) {
    const std::string path = file("prefs.db");
    PrefsStore(path).setInt("coins", 77);
    // A writer alone does not keep readers of the write-ahead log out; a
    // program holding the whole file in exclusive mode does.
    RawDb other = openRaw(path);
    // Must come before BEGIN, so that the transaction takes its locks in exclusive mode.
    execRaw(other, "PRAGMA locking_mode = EXCLUSIVE");
    execRaw(other, "BEGIN EXCLUSIVE");

    LogCapture log;
    PrefsStore store(path);
    // A busy lock says nothing about the file's content, so it has to be reported as an open
    // failure, without the move that damage brings.
    EXPECT_TRUE(log.containsError(path));
    EXPECT_FALSE(fs::exists(path + ".damaged"));
    EXPECT_FALSE(store.hasKey("coins"));
    store.setInt("fuel", 12);
    EXPECT_FALSE(store.flush());

    execRaw(other, "COMMIT");
    other.reset();  // exclusive mode keeps the lock until the connection goes
    // This flush has to open the file as well as save: the 77 read next was unknown to the store
    // until now.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.getInt("coins"), 77);  // stored keys fill in; keys set meanwhile win
    EXPECT_EQ(PrefsStore(path).getInt("fuel"), 12);
}

TEST_F(PrefsStoreTest, UnwritableFolderLogsAndKeepsWorkingInMemory) {
    writeBytes(file("blocker"), "a file where the folder should be");
    // Uses a regular file as a folder, so neither the folder nor the database can be created, even
    // for a root user whom permission bits would not stop.
    const std::string path = file("blocker") + "/prefs.db";
    LogCapture log;
    PrefsStore store(path);
    EXPECT_TRUE(log.containsError(path));
    store.setString("farm", "Lindenhof");
    EXPECT_EQ(store.getString("farm"), "Lindenhof");
    // Drops the error from opening, so that the check at the end can be met only by what the flush
    // reports.
    log.clear();
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(log.containsError(path));
}

TEST_F(PrefsStoreTest, RelativePathIsAlwaysAFileName) {
    // The working directory belongs to the whole process, so it is put back at the end; the test's
    // folder is deleted afterwards.
    const fs::path previous = fs::current_path();
    fs::current_path(dir_);
    // SQLite can take the first name as a URI and the second as a database in memory; either way
    // no file of that name would appear.
    for (const std::string name : {"file:prefs.db?mode=memory", ":memory:"}) {
        SCOPED_TRACE(name);
        PrefsStore(name).setInt("coins", 5);
        EXPECT_TRUE(fs::exists(dir_ / name));
        EXPECT_EQ(PrefsStore(name).getInt("coins"), 5);
    }
    fs::current_path(previous);
}

TEST_F(PrefsStoreTest, FlushedDataSurvivesTheProcessBeingKilled) {
    for (const bool sigkill : {false, true}) {
        SCOPED_TRACE(sigkill ? "SIGKILL" : "_exit");
        const std::string path = file(sigkill ? "killed.db" : "exited.db");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves by _exit or a signal, so no destructor runs. The store's would flush
        // the later 1 over the 1234, and returning would run the rest of the test program twice.
        if (child == 0) {
            PrefsStore store(path);
            store.setInt("coins", 1234);
            store.setFloat("volume", 0.1f);
            store.setString("farm", "Lindenhof");
            const bool flushed = store.flush();
            store.setInt("coins", 1);  // never flushed: the process dies first
            // A separate exit code makes the parent's status check fail if the flush did, instead
            // of blaming lost data.
            if (!flushed) _exit(2);
            if (sigkill) raise(SIGKILL);
            _exit(0);
        }
        int status = 0;
        // Waiting until the child is gone ensures its locks are released before the file is opened
        // again.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (sigkill) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        PrefsStore store(path);
        EXPECT_EQ(store.getInt("coins"), 1234);
        EXPECT_EQ(bits(store.getFloat("volume")), bits(0.1f));
        EXPECT_EQ(store.getString("farm"), "Lindenhof");
    }
}

}  // namespace
}  // namespace tillmark
