#pragma once
// A SQLite file holding some of the game's saved data. Opening checks that the
// file is an intact database of the expected shape; a damaged one is moved
// aside (never deleted) so the game starts fresh and the old file can still be
// examined or recovered by hand.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tillmark {

class SqliteFile;

// One prepared statement. Values are always bound, never spliced into SQL.
class SqliteStatement {
public:
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    void bind(int index, std::int64_t value);
    void bind(int index, std::string_view text);
    // Runs a statement that returns no rows, then resets it for the next use.
    bool run();
    // Steps to the next row; false at the end or on an error (see failed()).
    bool next();
    bool failed() const { return failed_; }

    bool isInteger(int column) const;
    bool isText(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    friend class SqliteFile;
    SqliteStatement(SqliteFile& file, std::string_view sql);

    SqliteFile& file_;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

class SqliteFile {
public:
    // Reads the existing content at open; returns false when the content is
    // not something this game wrote, which counts as damage.
    using Loader = std::function<bool(SqliteFile&)>;

    SqliteFile() = default;
    ~SqliteFile();
    SqliteFile(SqliteFile&& other) noexcept;
    SqliteFile& operator=(SqliteFile&& other) noexcept;

    // Opens or creates `path` with the tables made by `schema` (CREATE
    // statements). Damage is logged naming both paths and the file is moved to
    // <path>.damaged (or .damaged.1, .damaged.2, ...) before starting afresh.
    // Any other failure is logged and gives a closed file. `owner` prefixes
    // every log line.
    static SqliteFile open(const std::string& path, std::string_view owner, std::string_view schema,
                           const Loader& load = {});

    bool isOpen() const { return db_ != nullptr; }
    SqliteStatement prepare(std::string_view sql);
    // Runs `body` in one write transaction: committed when it returns true,
    // rolled back otherwise.
    bool transaction(const std::function<bool()>& body);
    std::string lastError() const;
    // The last failure was a full disk (or a file at its size limit).
    bool full() const;

private:
    friend class SqliteStatement;
    enum class Status { Ok, Damaged, Failed };
    struct Attempt;

    static Attempt attempt(const std::string& path, std::string_view schema, const Loader& load);
    // Records a result code; false (and the message kept) when it is an error.
    bool note(int code);
    bool exec(const std::string& sql);
    std::string describe();
    void close();

    sqlite3* db_ = nullptr;
    // SQLite's own error state is undefined after a success, so the last
    // result and the last failure message are kept here.
    int code_ = 0;
    std::string error_;
};

}  // namespace tillmark
