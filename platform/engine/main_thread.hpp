#pragma once
// Work handed to the main thread by other threads (web answers, advert
// networks, the screenshot writer). Any thread may post; the engine drains the
// queue at the start of each frame, before any script runs, so scripts only
// ever see results on the main thread.
#include <functional>
#include <mutex>
#include <vector>

namespace tillmark {

class MainThreadQueue {
public:
    void post(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // Runs what was posted before the call; jobs posted meanwhile wait for the next drain.
    void drain() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex_);
            now.swap(jobs_);
        }
        for (auto& job : now) job();
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return jobs_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
};

}  // namespace tillmark
