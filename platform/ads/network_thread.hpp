#pragma once
// The thread of one simulated advertising network. Work handed to it runs
// there, in order of its due time on the network's clock; whatever the network
// has to tell the game goes through the engine's main-thread queue, so scripts
// only ever hear it on the main thread, at the start of a frame.
//
// The network's clock moves only through advanceTo, which returns once
// everything due by then has run: a result lands at the start of the frame
// after its due time, the same frame in every run with the same seed.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/engine/main_thread.hpp"

namespace tillmark {

class NetworkThread {
public:
    class Turn;
    using Work = std::function<void(Turn&)>;

    // What a piece of work may do while it runs on the network thread.
    class Turn {
    public:
        std::mt19937& random() { return thread_.random_; }
        double now() const { return due_; }  // when this work came due
        void after(double seconds, Work work);
        void deliver(std::function<void()> job) { thread_.mainThread_.post(std::move(job)); }

    private:
        friend class NetworkThread;
        Turn(NetworkThread& t, double due) : thread_(t), due_(due) {}
        NetworkThread& thread_;
        double due_;
    };

    NetworkThread(MainThreadQueue& mainThread, std::uint32_t seed);
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    // Any thread: the work runs at the network's current time.
    void submit(Work work);
    // Any thread: moves the clock on (never back) and waits for what came due.
    void advanceTo(double seconds);
    // Drops what is pending and ends the thread; later work is ignored.
    void stop();

private:
    struct Item {
        double due;
        std::uint64_t order;
        Work work;
    };
    // Heap order: the earliest due on top, ties in the order handed over.
    static bool later(const Item& a, const Item& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }

    void run();
    void push(double due, Work work);  // with the lock held
    bool hasDue() const { return !items_.empty() && items_.front().due <= now_; }

    MainThreadQueue& mainThread_;
    std::mt19937 random_;  // network thread only
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<Item> items_;  // a heap
    std::uint64_t order_ = 0;
    double now_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tillmark
