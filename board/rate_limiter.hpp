#pragma once
// Requests per client address: each address has a bucket of `burst` requests
// that refills at `perSecond`. Addresses are the connection's peer, never a
// header a client could write. Thread-safe.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tillmark::board {

class RateLimiter {
public:
    // perSecond <= 0: no limit. At most `maxClients` addresses are tracked;
    // past that, addresses whose buckets are full again are forgotten first.
    RateLimiter(double perSecond, double burst, std::size_t maxClients = 100000);

    // `now` in seconds on a steady clock.
    bool allow(std::string_view client, double now);

private:
    struct Bucket {
        double tokens;
        double updated;
    };
    double refilled(const Bucket& b, double now) const;
    void forgetIdle(double now);

    double perSecond_;
    double burst_;
    std::size_t maxClients_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace tillmark::board
