#pragma once
// The run's network services: web requests (libcurl unless a test puts the
// null backend in) and the score board's addresses, with the local board
// started the first time it is needed. One per run, made by the host; find it
// with `host.module<NetModule>()`. Everything stops when the run quits.
#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/net/local_board.hpp"
#include "platform/net/web_requests.hpp"

namespace tillmark {

class NetModule : public EngineModule {
public:
    // `user`: the addresses the user set (boardAddressesFromEnvironment() in the game).
    NetModule(MainThreadQueue& mainThread, std::string dataDir, BoardAddresses user);
    ~NetModule() override;
    // The run's web requests and board, or null in a run without them.
    static NetModule* of(const Engine& engine);

    WebRequests& web() { return *web_; }
    void setWeb(std::unique_ptr<WebRequests> web);

    // The score board's addresses for a screen whose scene set `scene`
    // (empty fields: the scene set none). Main thread only. The private
    // address holds the write code: it is never drawn, logged or sent to
    // the analytics.
    BoardAddresses boardAddresses(const BoardAddresses& scene);

    void quitting() override;

private:
    std::unique_ptr<WebRequests> web_;
    LocalBoard local_;
    BoardAddresses user_;
};

}  // namespace tillmark
