/*
 * Keeps the best score per board and name in one SQLite table. A store call borrows a pooled
 * connection, which owns a database handle and two prepared statements that are bound, stepped and
 * reset on each use. Opening a connection creates the table before preparing the statements,
 * because they refer to it. Reads can run side by side on separate connections, while submits also
 * take the store's lock.
 */
#include "board/sqlite_store.hpp"

#include <sqlite3.h>

namespace tillmark::board {

namespace {

// The index has the same order as the top query, so the best rows are read off it without a sort.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries("
    "  board TEXT NOT NULL, name TEXT NOT NULL, score INTEGER NOT NULL,"
    "  PRIMARY KEY (board, name)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS entries_rank ON entries(board, score DESC, name DESC);";

// A lower or equal score changes nothing yet still counts as success: with 5 stored, submitting 3
// leaves 5 and submitting 9 makes it 9.
constexpr const char* kSubmit =
    "INSERT INTO entries(board, name, score) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(board, name) DO UPDATE SET score = excluded.score WHERE excluded.score > entries.score";

// Equal scores come in descending name order, so Bob is listed before Ann when both have 5.
constexpr const char* kTop = "SELECT name, score FROM entries WHERE board = ?1 ORDER BY score DESC, name DESC LIMIT ?2";

}  // namespace

// One database handle with its two statements, used by one thread at a time.
class SqliteStore::Connection {
public:
    // Statements are finalized first because sqlite3_close refuses a handle that still has some.
    // After a failed open the pointers may be null, which these calls accept.
    ~Connection() {
        sqlite3_finalize(submit_);
        sqlite3_finalize(top_);
        sqlite3_close(db_);
    }

    static std::unique_ptr<Connection> open(const std::string& path, std::string& error) {
        auto c = std::unique_ptr<Connection>(new Connection);
        const char* file = path.empty() ? ":memory:" : path.c_str();
        if (sqlite3_open_v2(file, &c->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return c->fail(error);
        // The store's write lock does not cover other processes or other stores on the same file;
        // a clash with those waits here for up to 5 seconds before failing.
        sqlite3_busy_timeout(c->db_, 5000);
        // synchronous=FULL: an entry the service has answered for survives a power cut too.
        if (sqlite3_exec(c->db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(c->db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(c->db_, kSubmit, -1, SQLITE_PREPARE_PERSISTENT, &c->submit_, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(c->db_, kTop, -1, SQLITE_PREPARE_PERSISTENT, &c->top_, nullptr) != SQLITE_OK)
            return c->fail(error);
        return c;
    }

    bool submit(const std::string& board, std::string_view name, std::int64_t score, std::string& error) {
        // SQLITE_STATIC makes SQLite use the caller's bytes without a copy, so they must stay
        // alive until the bindings are cleared below.
        sqlite3_bind_text(submit_, 1, board.data(), static_cast<int>(board.size()), SQLITE_STATIC);
        sqlite3_bind_text(submit_, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int64(submit_, 3, score);
        int rc = sqlite3_step(submit_);
        sqlite3_reset(submit_);
        sqlite3_clear_bindings(submit_);
        if (rc == SQLITE_DONE) return true;
        error = sqlite3_errmsg(db_);
        return false;
    }

    bool top(const std::string& board, std::size_t count, std::vector<BoardEntry>& out, std::string& error) {
        sqlite3_bind_text(top_, 1, board.data(), static_cast<int>(board.size()), SQLITE_STATIC);
        sqlite3_bind_int64(top_, 2, static_cast<sqlite3_int64>(count));
        int rc;
        while ((rc = sqlite3_step(top_)) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(top_, 0);
            int bytes = sqlite3_column_bytes(top_, 0);
            out.push_back({std::string(reinterpret_cast<const char*>(name), static_cast<std::size_t>(bytes)),
                           sqlite3_column_int64(top_, 1)});
        }
        // The reset ends the read; without it the statement would hold its snapshot open while the
        // connection sits idle in the pool.
        sqlite3_reset(top_);
        sqlite3_clear_bindings(top_);
        if (rc == SQLITE_DONE) return true;
        error = sqlite3_errmsg(db_);
        return false;
    }

private:
    Connection() = default;
    std::unique_ptr<Connection> fail(std::string& error) {
        // SQLite normally provides a handle even when opening fails, and the message is copied out
        // of it before the connection is destroyed.
        error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return nullptr;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* submit_ = nullptr;
    sqlite3_stmt* top_ = nullptr;
};

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string board, std::size_t connections,
                                               std::string& error) {
    // A database in memory is private to its connection, so there is only one.
    auto store = std::unique_ptr<SqliteStore>(new SqliteStore(path, std::move(board), path.empty() ? 1 : connections));
    std::string why;
    // The ping needs a working connection, so a bad path, a damaged file or a failed schema is
    // reported here rather than at the first submit.
    if (!store->ping(why)) {
        error = (path.empty() ? std::string("memory database") : path) + ": " + why;
        return nullptr;
    }
    return store;
}

SqliteStore::SqliteStore(std::string path, std::string board, std::size_t connections)
    : path_(std::move(path)),
      board_(std::move(board)),
      pool_([this](std::string& error) { return Connection::open(path_, error); }, connections) {}

SqliteStore::~SqliteStore() = default;

bool SqliteStore::submit(std::string_view name, std::int64_t score, std::string& error) {
    auto conn = pool_.acquire(error);
    if (!conn) return false;
    // Taken after the connection, so waiting for a connection never holds up another writer.
    std::lock_guard lock(writing_);
    return conn->submit(board_, name, score, error);
}

bool SqliteStore::top(std::size_t count, std::vector<BoardEntry>& out, std::string& error) {
    auto conn = pool_.acquire(error);
    return conn && conn->top(board_, count, out, error);
}

bool SqliteStore::ping(std::string& error) {
    // A limit of 0 runs the real query but yields no rows, so this stays empty.
    std::vector<BoardEntry> none;
    return top(0, none, error);
}

}  // namespace tillmark::board
