/*
 * Ties web requests and the score board to the life of a run. Callers get a wrapper that forwards
 * to the current backend and keeps a weak note of each reply, from which unanswered() counts those
 * still open.
 */
#include "platform/net/net_module.hpp"

#include "platform/engine/modules.hpp"
#include "platform/net/curl_web_requests.hpp"

namespace tillmark {

NetModule::NetModule(MainThreadQueue& mainThread, std::string dataDir, BoardAddresses user)
    : web_(std::make_unique<CurlWebRequests>(mainThread)), local_(std::move(dataDir), mainThread), user_(std::move(user)) {}

NetModule::~NetModule() { quitting(); }

NetModule* NetModule::of(const Engine& engine) {
    for (EngineModule* m : engine.modules())
        if (auto* n = dynamic_cast<NetModule*>(m)) return n;
    return nullptr;
}

void NetModule::setWeb(std::unique_ptr<WebRequests> web) {
    // The old backend is stopped before it is destroyed. References from web() stay valid, since
    // the wrapper looks up web_ on each call.
    web_->stop();
    web_ = std::move(web);
}

std::shared_ptr<const WebReply> NetModule::Tracked::get(std::string url) {
    auto reply = net_.web_->get(std::move(url));
    net_.unanswered();  // forgets the answered ones, so the list stays short
    net_.replies_.push_back(reply);
    return reply;
}

std::size_t NetModule::unanswered() {
    // The notes are weak, so a reply that its caller has dropped expires and is no longer counted.
    std::erase_if(replies_, [](const std::weak_ptr<const WebReply>& r) {
        auto reply = r.lock();
        return !reply || reply->done();
    });
    return replies_.size();
}

BoardAddresses NetModule::boardAddresses(const BoardAddresses& scene) {
    return chooseBoardAddresses(user_, scene, [this] { return local_.addresses(); });
}

void NetModule::quitting() {
    web_->stop();
    local_.stop();
}

// Initialising this constant registers the module at program start.
[[maybe_unused]] static const bool netModule =
    registerModule(50, [](Engine& engine, const RunOptions& options) -> std::unique_ptr<EngineModule> {
        return std::make_unique<NetModule>(engine.mainThread(), options.dataDir, boardAddressesFromEnvironment());
    });

}  // namespace tillmark
