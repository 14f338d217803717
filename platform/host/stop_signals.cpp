/*
 * Turns SIGTERM and SIGINT into an ordinary quit request: with both blocked beforehand, a watcher
 * thread collects them through sigtimedwait and posts the request to the main thread.
 */
#include "platform/host/stop_signals.hpp"

#include <signal.h>

#include <ctime>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace tillmark {

namespace {
sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}
}  // namespace

void blockStopSignals() {
    sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals(Engine& engine) {
    watcher_ = std::thread([this, &engine] {
        sigset_t set = stopSet();
        // Wakes a few times a second to see whether the run is over.
        const timespec wait{0, 100'000'000};
        while (!done_) {
            // A timeout returns -1, which leads back to the done_ check.
            int sig = sigtimedwait(&set, nullptr, &wait);
            if (sig != SIGTERM && sig != SIGINT) continue;
            received_ = true;
            engine.mainThread().post([&engine, sig] {
                Log::info(sig == SIGTERM ? "Stopping on SIGTERM" : "Stopping on SIGINT");
                engine.requestQuit();
            });
        }
    });
}

StopSignals::~StopSignals() {
    done_ = true;
    // The join can last about a tenth of a second, one full wait of the watcher.
    watcher_.join();
}

}  // namespace tillmark
