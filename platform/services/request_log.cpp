/*
 * Tallies requests by channel and name in the current engine's state.
 */
#include "platform/services/request_log.hpp"

#include "platform/engine/engine.hpp"

namespace tillmark {

RequestLog& RequestLog::instance() { return Engine::current().state<RequestLog>(); }

void RequestLog::record(std::string_view channel, std::string_view name) {
    // A new pair starts at 0, so its first record makes it 1.
    ++counts_[{std::string(channel), std::string(name)}];
}

int RequestLog::count(std::string_view channel, std::string_view name) const {
    auto it = counts_.find(std::make_pair(std::string(channel), std::string(name)));
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace tillmark
