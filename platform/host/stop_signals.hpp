#pragma once
// SIGTERM and SIGINT end a run the way closing the window does: the engine is
// asked to quit at the start of its next frame, so the preferences are flushed
// and the process exits cleanly. Make it before any other thread starts: it
// blocks the two signals for every thread and waits for them on its own.
#include <atomic>
#include <thread>

namespace tillmark {

class Engine;

class StopSignals {
public:
    explicit StopSignals(Engine& engine);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once a stop signal arrived.
    bool received() const { return received_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> received_{false};
    std::thread watcher_;
};

// Blocks SIGTERM and SIGINT in the calling thread and every thread it starts
// afterwards; call first thing in main.
void blockStopSignals();

}  // namespace tillmark
