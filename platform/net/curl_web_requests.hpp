#pragma once
// Web requests over libcurl: one worker thread drives every transfer of the
// run through a curl multi handle, each with a time limit and a size limit on
// its answer, and posts each answer to the main thread.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/web_requests.hpp"

namespace tillmark {

struct WebLimits {
    std::chrono::milliseconds timeout{10000};  // the whole request, connecting included
    std::chrono::milliseconds connectTimeout{5000};
    std::size_t maxAnswerBytes = 64 * 1024;  // a longer answer is a failure
};

class CurlWebRequests : public WebRequests {
public:
    explicit CurlWebRequests(MainThreadQueue& mainThread, WebLimits limits = {});
    ~CurlWebRequests() override;

    std::shared_ptr<const WebReply> get(std::string url) override;
    void stop() override;

private:
    void run();

    MainThreadQueue& mainThread_;
    WebLimits limits_;
    void* multi_;  // CURLM, woken by get() and stop()
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::shared_ptr<WebReply>>> queued_;
    bool stopping_ = false;
    std::thread worker_;  // started by the first request
};

}  // namespace tillmark
