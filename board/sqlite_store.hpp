#pragma once
// The embedded store: one SQLite file in write-ahead-log mode, so reads go on
// while an entry is written. Writes from this process take turns on a lock of
// their own rather than in SQLite's busy loop.
#include <memory>
#include <mutex>
#include <string>

#include "board/board_store.hpp"
#include "board/connection_pool.hpp"

namespace tillmark::board {

class SqliteStore : public BoardStore {
public:
    // Opens or creates the file (empty `path`: a database in memory, for
    // tests); null with `error` when it cannot be opened or is not a board.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string board, std::size_t connections,
                                             std::string& error);
    ~SqliteStore() override;

    bool submit(std::string_view name, std::int64_t score, std::string& error) override;
    bool top(std::size_t count, std::vector<BoardEntry>& out, std::string& error) override;
    bool ping(std::string& error) override;

private:
    class Connection;
    SqliteStore(std::string path, std::string board, std::size_t connections);

    std::string path_;
    std::string board_;
    ConnectionPool<Connection> pool_;
    std::mutex writing_;
};

}  // namespace tillmark::board
