/*
 * Drives a real network thread without an engine. Advancing the clock blocks until the due work
 * has run, so the tests need no sleeps; draining the queue afterwards plays the part of a frame's
 * start, and the strings heard show what arrived and in what order.
 */
#include "platform/ads/network_thread.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tillmark {
namespace {

class NetworkThreadTest : public ::testing::Test {
protected:
    // Work that tells the main thread `what` when it runs.
    NetworkThread::Work say(std::string what) {
        // The outer function runs on the network thread, the inner one in drain() on the test's
        // thread, so heard needs no lock.
        return [this, what](NetworkThread::Turn& turn) {
            turn.deliver([this, what] { heard.push_back(what); });
        };
    }
    std::vector<std::string> at(double seconds) {
        network.advanceTo(seconds);
        heard.clear();
        mainThread.drain();
        return heard;
    }

    MainThreadQueue mainThread;
    // Declared after mainThread, so it is destroyed first and its thread has ended before the
    // queue it posts to goes.
    NetworkThread network{mainThread, 1};
    std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

TEST_F(NetworkThreadTest, WorkRunsWhenTheClockReachesItEarliestFirstAndTiesInOrder) {
    network.submit([this](NetworkThread::Turn& turn) {
        turn.after(2, say("b"));
        turn.after(1, say("a1"));
        turn.after(1, say("a2"));
        turn.after(0, say("now"));
    });
    EXPECT_EQ(at(0.5), (Heard{"now"}));
    EXPECT_EQ(at(1), (Heard{"a1", "a2"}));
    EXPECT_EQ(at(1.5), Heard{});
    EXPECT_EQ(at(10), (Heard{"b"}));
}

TEST_F(NetworkThreadTest, NothingReachesTheMainThreadBeforeItDrains) {
    network.submit(say("x"));
    network.advanceTo(1);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(mainThread.empty());
}

TEST_F(NetworkThreadTest, TheClockNeverGoesBackAndWorkCountsFromWhenItCameDue) {
    at(5);
    double ranAt = -1;
    network.submit([&](NetworkThread::Turn& turn) {
        ranAt = turn.now();
        turn.after(1, say("later"));
    });
    // The clock stays at 5, so the submitted work comes due at 5 and its follow-up at 6.
    EXPECT_EQ(at(3), Heard{});
    EXPECT_EQ(ranAt, 5);
    EXPECT_EQ(at(6), (Heard{"later"}));
}

TEST_F(NetworkThreadTest, StoppingDropsWhatIsPendingAndIgnoresWhatComesAfter) {
    network.submit([this](NetworkThread::Turn& turn) { turn.after(1, say("pending")); });
    // Runs the submitted work, so that "pending" is already in the heap when stop() clears it.
    at(0);
    network.stop();
    network.submit(say("late"));
    EXPECT_EQ(at(5), Heard{});
}

}  // namespace
}  // namespace tillmark
