/*
 * Token buckets without a timer: allow() works out what a client has regained since its last call,
 * then spends one token if there is one. forgetIdle() takes no lock itself and relies on allow()
 * holding mutex_.
 */
#include "board/rate_limiter.hpp"

#include <algorithm>

namespace tillmark::board {

RateLimiter::RateLimiter(double perSecond, double burst, std::size_t maxClients)
    : perSecond_(perSecond), burst_(std::max(burst, 1.0)), maxClients_(std::max<std::size_t>(maxClients, 1)) {}

double RateLimiter::refilled(const Bucket& b, double now) const {
    // At 2 per second and burst 5, 1 token becomes 4 after 1.5 seconds. An earlier `now` adds
    // nothing.
    return std::min(burst_, b.tokens + std::max(0.0, now - b.updated) * perSecond_);
}

void RateLimiter::forgetIdle(double now) {
    // A full bucket equals a new one, so forgetting it changes nothing for that client.
    std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second, now) >= burst_; });
}

bool RateLimiter::allow(std::string_view client, double now) {
    if (perSecond_ <= 0) return true;
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(std::string(client));
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxClients_) forgetIdle(now);
        // Still full of busy addresses: this one goes unlimited rather than
        // pushing out an address that is being held back.
        if (buckets_.size() >= maxClients_) return true;
        it = buckets_.emplace(std::string(client), Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    b.tokens = refilled(b, now);
    b.updated = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

}  // namespace tillmark::board
