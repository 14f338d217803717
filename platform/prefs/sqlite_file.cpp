#include "platform/prefs/sqlite_file.hpp"

#include <fcntl.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/engine/log.hpp"

namespace tillmark {

namespace {

// Saves run on the main thread, so waiting long on another process's lock
// would stall a frame; a failed save is retried later instead.
constexpr int kBusyMillis = 100;

bool isError(int code) {
    const int primary = code & 0xff;
    return primary != SQLITE_OK && primary != SQLITE_ROW && primary != SQLITE_DONE;
}

// Moves `path` to the first free <path>.damaged[.N], never replacing an
// existing file even if one appears meanwhile. Returns the new name, or an
// empty string with `error` set. A journal or WAL left by a crash has already
// been rolled back or discarded by SQLite while the file was checked.
std::string moveAside(const std::string& path, std::string& error) {
    for (int n = 0;; ++n) {
        const std::string target = path + ".damaged" + (n == 0 ? "" : "." + std::to_string(n));
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        if (errno != EEXIST) {
            error = std::system_category().message(errno);
            return {};
        }
    }
}

}  // namespace

// ---- SqliteStatement ----

SqliteStatement::SqliteStatement(SqliteFile& file, std::string_view sql) : file_(file) {
    file_.note(sqlite3_prepare_v2(file_.db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr));
    failed_ = stmt_ == nullptr;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::bind(int index, std::int64_t value) {
    if (!stmt_ || !file_.note(sqlite3_bind_int64(stmt_, index, value))) failed_ = true;
}

void SqliteStatement::bind(int index, std::string_view text) {
    // A null pointer would bind NULL; an empty string must stay a string.
    const char* data = text.data() ? text.data() : "";
    if (!stmt_ || !file_.note(sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()),
                                                SQLITE_TRANSIENT))) {
        failed_ = true;
    }
}

bool SqliteStatement::run() {
    if (!stmt_) return false;
    const bool ok = !failed_ && file_.note(sqlite3_step(stmt_));
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
    return ok;
}

bool SqliteStatement::next() {
    if (!stmt_ || failed_) return false;
    const int rc = sqlite3_step(stmt_);
    if (!file_.note(rc)) failed_ = true;
    return rc == SQLITE_ROW;
}

bool SqliteStatement::isInteger(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER;
}

bool SqliteStatement::isText(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_TEXT;
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data) return {};
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

// ---- SqliteFile ----

struct SqliteFile::Attempt {
    SqliteFile file;
    Status status = Status::Failed;
    std::string reason;
};

SqliteFile::~SqliteFile() { close(); }

SqliteFile::SqliteFile(SqliteFile&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), code_(other.code_), error_(std::move(other.error_)) {}

SqliteFile& SqliteFile::operator=(SqliteFile&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        code_ = other.code_;
        error_ = std::move(other.error_);
    }
    return *this;
}

void SqliteFile::close() {
    // Unlike sqlite3_close, this frees the connection even while a statement
    // is alive: once the statement is finalized rather than never.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteFile::note(int code) {
    code_ = code;
    if (!isError(code)) return true;
    error_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    return false;
}

bool SqliteFile::exec(const std::string& sql) {
    return note(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr));
}

SqliteStatement SqliteFile::prepare(std::string_view sql) { return SqliteStatement(*this, sql); }

bool SqliteFile::transaction(const std::function<bool()>& body) {
    if (!exec("BEGIN IMMEDIATE")) return false;
    if (body() && exec("COMMIT")) return true;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Every schema object with, for tables, each column's name, type and
// constraints: enough to tell this game's files from anything else.
std::string SqliteFile::describe() {
    SqliteStatement st = prepare(
        "SELECT m.type, m.name, p.name, p.type, p.\"notnull\", p.pk "
        "FROM sqlite_schema AS m LEFT JOIN pragma_table_info(m.name) AS p "
        "WHERE m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY m.type, m.name, p.cid");
    std::string shape;
    while (st.next()) {
        for (int c = 0; c < 6; ++c) shape += st.text(c) + '|';
        shape += '\n';
    }
    return shape;
}

SqliteFile::Attempt SqliteFile::attempt(const std::string& path, std::string_view schema, const Loader& load) {
    Attempt a;
    SqliteFile& f = a.file;
    const auto fail = [&](Status status, std::string reason) {
        a.status = status;
        a.reason = std::move(reason);
        f.close();
        return std::move(a);
    };
    // Only the file's content counts as damage; a lock or an I/O error does not.
    const auto failFromLastError = [&] {
        const int primary = f.code_ & 0xff;
        return fail(primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Status::Damaged : Status::Failed,
                    f.error_);
    };

    // Debian's SQLite reads "file:..." names as URIs and ":memory:" as no file at
    // all; a leading "./" keeps every relative path a plain file name.
    const std::string name = std::filesystem::path(path).is_relative() ? "./" + path : path;
    const int rc = sqlite3_open_v2(name.c_str(), &f.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(Status::Failed, f.db_ ? sqlite3_errmsg(f.db_) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(f.db_, 1);
    sqlite3_busy_timeout(f.db_, kBusyMillis);

    // The statement is finalized before anything below closes the file.
    std::optional<std::string> check;
    {
        SqliteStatement st = f.prepare("PRAGMA quick_check");
        if (st.next()) check = st.text(0);
    }
    if (!check) return failFromLastError();
    if (*check != "ok") {
        std::ranges::replace(*check, '\n', ' ');  // keep the report on one log line
        return fail(Status::Damaged, "integrity check: " + *check);
    }

    const std::string shape = f.describe();
    if (isError(f.code_)) return failFromLastError();
    SqliteFile expected;
    sqlite3_open(":memory:", &expected.db_);
    if (!expected.exec(std::string(schema))) return fail(Status::Failed, "schema: " + expected.error_);
    if (shape.empty()) {
        if (!f.transaction([&] { return f.exec(std::string(schema)); })) return failFromLastError();
    } else if (shape != expected.describe()) {
        return fail(Status::Damaged, "unexpected tables");
    }

    if (load && !load(f)) {
        if (isError(f.code_)) return failFromLastError();
        return fail(Status::Damaged, "content not written by this game");
    }
    // Only a file found sound is switched to the write-ahead log, so a damaged
    // one is moved aside as it was. Every commit syncs the log: a save appends
    // its pages to it and syncs that one file, and a commit that returned
    // survives a killed process and power loss alike (docs/ARCHITECTURE.md,
    // "Saves", has the measurement). The log's first sync also syncs its folder.
    std::optional<std::string> mode;
    {
        SqliteStatement st = f.prepare("PRAGMA journal_mode = WAL");
        if (st.next()) mode = st.text(0);
    }
    if (!mode) return failFromLastError();
    if (*mode != "wal") return fail(Status::Failed, "no write-ahead log (journal mode " + *mode + ")");
    if (!f.exec("PRAGMA synchronous = FULL")) return failFromLastError();
    a.status = Status::Ok;
    return a;
}

SqliteFile SqliteFile::open(const std::string& path, std::string_view owner, std::string_view schema,
                            const Loader& load) {
    const std::string who(owner);
    std::error_code ignored;  // a folder that cannot be made shows up as an open failure
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);

    Attempt a = attempt(path, schema, load);
    if (a.status == Status::Damaged) {
        std::string error;
        const std::string target = moveAside(path, error);
        if (target.empty()) {
            Log::error(who + ": damaged database " + path + " (" + a.reason + ") could not be moved aside: " +
                       error + "; keeping data in memory only");
            return {};
        }
        Log::error(who + ": damaged database " + path + " (" + a.reason + ") moved to " + target +
                   "; starting with an empty database");
        a = attempt(path, schema, load);
    }
    if (a.status != Status::Ok) {
        Log::error(who + ": cannot open database " + path + " (" + a.reason + "); keeping data in memory only");
        return {};
    }
    return std::move(a.file);
}

std::string SqliteFile::lastError() const { return error_; }

bool SqliteFile::full() const { return (code_ & 0xff) == SQLITE_FULL; }

}  // namespace tillmark
