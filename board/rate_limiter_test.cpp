#include "board/rate_limiter.hpp"

#include <gtest/gtest.h>

namespace tillmark::board {
namespace {

TEST(RateLimiter, ABurstThenTheRefillRate) {
    RateLimiter limiter(2, 3);  // 2 a second, 3 at once
    struct Step {
        const char* client;
        double at;
        bool allowed;
    };
    const Step steps[] = {
        {"a", 0.0, true}, {"a", 0.0, true}, {"a", 0.0, true},
        {"a", 0.0, false},  // the burst is spent
        {"b", 0.0, true},   // another address has its own bucket
        {"a", 0.4, false},  // 0.8 of a request refilled
        {"a", 0.5, true},   // one whole request
        {"a", 0.5, false},
        {"a", 10.0, true}, {"a", 10.0, true}, {"a", 10.0, true},  // refills to the burst, no further
        {"a", 10.0, false},
    };
    for (const Step& s : steps) EXPECT_EQ(limiter.allow(s.client, s.at), s.allowed) << s.client << " at " << s.at;
}

TEST(RateLimiter, NoRateMeansNoLimit) {
    RateLimiter limiter(0, 1);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(limiter.allow("a", 0));
}

TEST(RateLimiter, ForgetsIdleAddressesFirst) {
    RateLimiter limiter(1, 1, 2);
    EXPECT_TRUE(limiter.allow("a", 0));
    EXPECT_TRUE(limiter.allow("b", 0));
    // "a" and "b" are both held back, so "c" goes untracked rather than freeing one of them.
    EXPECT_TRUE(limiter.allow("c", 0.1));
    EXPECT_FALSE(limiter.allow("a", 0.1));
    EXPECT_FALSE(limiter.allow("b", 0.1));
    // By 5 s both buckets are full again and are forgotten to make room.
    EXPECT_TRUE(limiter.allow("c", 5));
    EXPECT_FALSE(limiter.allow("c", 5));
}

}  // namespace
}  // namespace tillmark::board
