#pragma once
// A private redis-server for tests and benchmarks: a free loopback port, a
// fresh folder, nothing saved, stopped with its owner.
#include <memory>
#include <string>

#include "board/child_process.hpp"
#include "board/redis_store.hpp"

namespace tillmark::board {

class RedisTestServer {
public:
    // Null, with `error`, when redis-server cannot be started. Port 0: a free
    // one; another: that one (to start a server again where one was).
    static std::unique_ptr<RedisTestServer> start(std::string& error, int port = 0);
    ~RedisTestServer();

    const RedisAddress& address() const { return address_; }

private:
    RedisTestServer() = default;
    std::string folder_;
    RedisAddress address_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace tillmark::board
