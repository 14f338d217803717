#pragma once
// The run's network services: web requests (libcurl unless a test puts the
// null backend in) and the score board's addresses, with the local board
// started the first time it is needed. One per run, made by the host; find it
// with `host.module<NetModule>()`. Everything stops when the run quits.
#include <memory>
#include <string>
#include <vector>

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

    WebRequests& web() { return handedOut_; }
    void setWeb(std::unique_ptr<WebRequests> web);
    // Replies handed out whose answers have not arrived (main thread only).
    std::size_t unanswered();

    // The score board's addresses for a screen whose scene set `scene`
    // (empty fields: the scene set none). Main thread only. The private
    // address holds the write code: it is never drawn, logged or sent to
    // the analytics.
    BoardAddresses boardAddresses(const BoardAddresses& scene);
    // Stops the in-process board, if it runs: requests to it fail from then
    // on, as to any board that is down.
    void stopLocalBoard() { local_.stop(); }

    void quitting() override;

private:
    // The backend's requests, with a note of each reply handed out.
    class Tracked : public WebRequests {
    public:
        explicit Tracked(NetModule& net) : net_(net) {}
        std::shared_ptr<const WebReply> get(std::string url) override;
        void stop() override { net_.web_->stop(); }

    private:
        NetModule& net_;
    };

    std::unique_ptr<WebRequests> web_;
    Tracked handedOut_{*this};
    std::vector<std::weak_ptr<const WebReply>> replies_;
    LocalBoard local_;
    BoardAddresses user_;
};

}  // namespace tillmark
