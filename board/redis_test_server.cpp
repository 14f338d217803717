/*
 * Starts a redis-server child process and hands it over only once it answers a PING, so a caller
 * can connect straight away. The server object owns both the process and its folder, and its
 * destructor ends the one before removing the other.
 */
#include "board/redis_test_server.hpp"

#include <hiredis/hiredis.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace tillmark::board {

namespace {

bool answersPing(const RedisAddress& address) {
    redisContext* c = redisConnectWithTimeout(address.host.c_str(), address.port, timeval{0, 200000});
    bool ok = false;
    if (c && !c->err) {
        auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
        ok = r && r->type == REDIS_REPLY_STATUS;
        freeReplyObject(r);
    }
    redisFree(c);
    return ok;
}

}  // namespace

std::unique_ptr<RedisTestServer> RedisTestServer::start(std::string& error, int port) {
    auto server = std::unique_ptr<RedisTestServer>(new RedisTestServer);
    char folder[] = "/tmp/tillmark-redis-XXXXXX";
    if (!mkdtemp(folder)) {
        error = "cannot make a folder for redis-server";
        return nullptr;
    }
    server->folder_ = folder;
    // The port is free when chosen but another program may take it first: a
    // few tries with fresh ports.
    for (int attempt = 0; attempt < (port ? 1 : 5); ++attempt) {
        // With port 0 each try picks a new port; a port the caller names gets a single try, since
        // no other would do.
        server->address_ = {"127.0.0.1", port ? port : freeLoopbackPort()};
        server->process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"redis-server", "--port", std::to_string(server->address_.port), "--bind",
                                     "127.0.0.1", "--save", "", "--appendonly", "no", "--dir", server->folder_,
                                     "--daemonize", "no"},
            server->folder_ + "/redis.log");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A server that exits early, for instance because its port is taken, ends the wait at once
        // instead of using up the ten seconds.
        while (server->process_->running() && std::chrono::steady_clock::now() < deadline) {
            if (answersPing(server->address_)) return server;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        server->process_->stop(SIGKILL);
    }
    error = "redis-server did not start (is it installed? see " + server->folder_ + "/redis.log)";
    return nullptr;
}

RedisTestServer::~RedisTestServer() {
    // The folder goes only when stop returns 0; otherwise it stays, and with it the redis.log that
    // the error from start points to.
    if (process_ && process_->stop(SIGTERM) == 0) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

}  // namespace tillmark::board
