#pragma once
// Web requests for the game's scripts: a plain GET whose answer arrives later,
// always on the main thread (at the start of a frame, through the engine's
// main-thread queue), never while a script runs. Nothing is retried; a
// failure is an answer too. The curl backend does the real work; the null one
// answers every request as failed, for runs that must not touch a network.
//
// A timed sequence waits for an answer like this:
//     auto reply = web.get(url);
//     while (!reply->done()) co_await nextFrame();
//     use(reply->answer());
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/main_thread.hpp"

namespace tillmark {

struct WebAnswer {
    bool ok = false;    // a 2xx answer arrived whole
    long status = 0;    // the HTTP status; 0 when no answer arrived
    std::string text;   // the body (of a non-2xx answer too); empty after a failure
    std::string error;  // why it failed, fit for a log line: never the address
};

class WebReply {
public:
    bool done() const { return done_; }
    const WebAnswer& answer() const { return answer_; }
    // Main thread only; backends call it from the job they post.
    void finish(WebAnswer answer) {
        answer_ = std::move(answer);
        done_ = true;
    }

private:
    bool done_ = false;
    WebAnswer answer_;
};

class WebRequests {
public:
    virtual ~WebRequests() = default;
    virtual std::shared_ptr<const WebReply> get(std::string url) = 0;
    // The run is ending: requests under way are dropped and their replies
    // never finish; later requests are answered as failed.
    virtual void stop() = 0;
};

class NullWebRequests : public WebRequests {
public:
    explicit NullWebRequests(MainThreadQueue& mainThread) : mainThread_(mainThread) {}
    std::shared_ptr<const WebReply> get(std::string url) override;
    void stop() override {}

private:
    MainThreadQueue& mainThread_;
};

// libcurl's escaping: everything but letters, digits and "-._~" becomes %XX
// (a space is %20), so a name fits in one path segment.
std::string urlEscape(std::string_view text);

}  // namespace tillmark
