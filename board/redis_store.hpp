#pragma once
// The store for boards that outgrow one machine: a sorted set per board in
// Redis (6.2 or newer, for ZADD's GT flag), so any number of service
// processes can share it.
#include <memory>
#include <string>

#include "board/board_store.hpp"
#include "board/connection_pool.hpp"

namespace tillmark::board {

struct RedisAddress {
    std::string host = "127.0.0.1";
    int port = 6379;
};

class RedisStore : public BoardStore {
public:
    // Null with `error` when the server does not answer.
    static std::unique_ptr<RedisStore> open(const RedisAddress& address, const std::string& board,
                                            std::size_t connections, std::string& error);
    ~RedisStore() override;

    bool submit(std::string_view name, std::int64_t score, std::string& error) override;
    bool top(std::size_t count, std::vector<BoardEntry>& out, std::string& error) override;
    bool ping(std::string& error) override;

    static std::string keyOf(const std::string& board) { return "tillmark:board:" + board; }

private:
    class Connection;
    RedisStore(RedisAddress address, std::string key, std::size_t connections);

    RedisAddress address_;
    std::string key_;
    ConnectionPool<Connection> pool_;
};

}  // namespace tillmark::board
