#pragma once
// The board service over HTTP (cpp-httplib): opens the configured store,
// listens, and answers each request through BoardService on a pool of worker
// threads, after the client address's rate limit. Every request is logged
// with its path masked.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "board/board_config.hpp"
#include "board/board_log.hpp"

namespace tillmark::board {

class BoardStore;
class BoardService;
class RateLimiter;

std::unique_ptr<BoardStore> openStore(const BoardConfig& config, std::string& error);

class BoardServer {
public:
    // Null, with `error`, when the configuration is refused, the store cannot
    // be opened or the address cannot be bound. Listening when it returns.
    static std::unique_ptr<BoardServer> start(const BoardConfig& config, LogSink log, std::string& error);
    ~BoardServer();

    int port() const { return port_; }
    // "http://HOST:PORT"; the private address is this, "/" and the private code.
    std::string baseUrl() const;
    // Stops listening, answers every request already taken, then closes the
    // store. Safe to call more than once.
    void stop();

private:
    class Http;
    BoardServer(const BoardConfig& config, LogSink log);

    BoardConfig config_;
    LogSink log_;
    std::unique_ptr<BoardStore> store_;
    std::unique_ptr<BoardService> service_;
    std::unique_ptr<RateLimiter> limiter_;
    std::unique_ptr<Http> http_;
    std::thread listener_;
    int port_ = 0;
    std::atomic<long long> requests_{0};
};

}  // namespace tillmark::board
