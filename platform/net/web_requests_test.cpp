/*
 * Checks URL escaping, the null backend and the curl backend, the last against an HTTP server on
 * loopback. A call to get returns an open reply at once, and the tests drain the MainThreadQueue
 * themselves to play the main thread that finishes it. The fixture runs its server on a second
 * thread for each test and lets a held handler go before joining that thread. Each CurlWebRequests
 * is local to its test body, so it is gone before TearDown stops the server and before the queue
 * it was given.
 */
#include "platform/net/curl_web_requests.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace tillmark {
namespace {

using namespace std::chrono_literals;

TEST(UrlEscape, OneSegmentForAnyName) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // The percent sign is escaped too (%25), so text that already looks escaped survives a round
    // trip. Non-ASCII text goes byte by byte: the two UTF-8 bytes C3 A9 give two escapes. The
    // empty row takes the early return in urlEscape.
    const Case cases[] = {
        {"Vantix", "Vantix"},
        {"a b/c", "a%20b%2Fc"},
        {"a|999999\nb", "a%7C999999%0Ab"},
        {"-._~", "-._~"},
        {"100%+?#&=", "100%25%2B%3F%23%26%3D"},
        {"\xc3\xa9", "%C3%A9"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(urlEscape(c.text), c.escaped) << c.text;
}

// Waits for a reply the way a frame loop would: drains the queue until it is done.
bool drainUntilDone(MainThreadQueue& queue, const WebReply& reply, std::chrono::seconds limit = 20s) {
    // The deadline turns a reply that never finishes into a failed check instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reply.done() && std::chrono::steady_clock::now() < deadline) {
        queue.drain();
        std::this_thread::sleep_for(1ms);
    }
    return reply.done();
}

TEST(NullWebRequests, EveryRequestFailsOnTheMainThread) {
    MainThreadQueue queue;
    NullWebRequests web(queue);
    auto reply = web.get("http://127.0.0.1:1/");
    // The failure is already decided here, but the job that calls finish is still queued, so the
    // reply must look open.
    EXPECT_FALSE(reply->done());
    queue.drain();
    ASSERT_TRUE(reply->done());
    EXPECT_FALSE(reply->answer().ok);
    EXPECT_EQ(reply->answer().text, "");
    EXPECT_FALSE(reply->answer().error.empty());
}

// A small web server on loopback with the answers the tests need.
class WebRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("Ann|12\nBob|9\n", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200 * 1024, 'x'), "text/plain");
        });
        // No length announced: the limit must hold while the answer streams in.
        server_.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                std::string chunk(16 * 1024, 'y');
                // 16 chunks of 16 KiB make 256 KiB; four of them reach a 65536-byte limit exactly
                // and the fifth passes it. A failed write means the client has gone, which ends
                // the handler early.
                for (int i = 0; i < 16; ++i)
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                sink.done();
                return true;
            });
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // The predicate covers spurious wake-ups and a release that came before the wait
            // began.
            released_.wait_for(lock, 10s, [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        // Binding before the thread starts means port_ is known to the test, and a port picked by
        // the system avoids clashes.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    void TearDown() override {
        {
            // Set under the mutex, so the handler cannot check release_, miss the notify and then
            // sleep out its 10 s.
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        // NobodyListening has joined the thread already, and joining twice would throw.
        if (thread_.joinable()) thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    MainThreadQueue queue_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

TEST_F(WebRequestsTest, TheAnswerArrivesOnlyThroughTheMainThreadQueue) {
    CurlWebRequests web(queue_);
    auto reply = web.get(url("/text"));
    // However long the transfer takes, nothing changes until the queue is drained.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (queue_.empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    // A job in the queue shows that the transfer has ended, yet the reply stays open until that
    // job runs.
    EXPECT_FALSE(reply->done());
    queue_.drain();
    ASSERT_TRUE(reply->done());
    EXPECT_TRUE(reply->answer().ok);
    EXPECT_EQ(reply->answer().status, 200);
    EXPECT_EQ(reply->answer().text, "Ann|12\nBob|9\n");
    EXPECT_EQ(reply->answer().error, "");
}

TEST_F(WebRequestsTest, FailuresAreAnswersToo) {
    WebLimits limits;
    limits.timeout = 300ms;
    limits.maxAnswerBytes = 64 * 1024;
    CurlWebRequests web(queue_, limits);
    struct Case {
        std::string url;
        long status;
        const char* text;
        const char* error;
    };
    // Answers that are too long keep the status that had arrived but lose their body; a timeout or
    // a refused address has status 0. The "x/" row puts a letter straight after the port number,
    // which makes the URL malformed.
    const Case cases[] = {
        {url("/missing"), 404, "not found\n", "the server answered with status 404"},
        {url("/big"), 200, "", "the answer is longer than 65536 bytes"},
        {url("/stream"), 200, "", "the answer is longer than 65536 bytes"},
        {url("/slow"), 0, "", "Timeout was reached"},
        {url("x/"), 0, "", "URL using bad/illegal format or missing URL"},
        {"file:///etc/passwd", 0, "", "Unsupported protocol"},
    };
    // All at once: one slow answer holds up no other.
    std::vector<std::shared_ptr<const WebReply>> replies;
    for (const Case& c : cases) replies.push_back(web.get(c.url));
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const Case& c = cases[i];
        // Draining for one reply may finish others as well, in whatever order they end; those pass
        // at once when their turn comes.
        ASSERT_TRUE(drainUntilDone(queue_, *replies[i])) << c.url;
        const WebAnswer& a = replies[i]->answer();
        EXPECT_FALSE(a.ok) << c.url;
        EXPECT_EQ(a.status, c.status) << c.url;
        EXPECT_EQ(a.text, c.text) << c.url;
        EXPECT_EQ(a.error, c.error) << c.url;
        EXPECT_EQ(a.error.find("127.0.0.1"), std::string::npos);
    }
}

TEST_F(WebRequestsTest, NobodyListening) {
    // port_ keeps its number after the server stops, so the request goes to a port that nothing
    // listens on.
    server_.stop();
    thread_.join();
    CurlWebRequests web(queue_);
    auto reply = web.get(url("/text"));
    ASSERT_TRUE(drainUntilDone(queue_, *reply));
    EXPECT_FALSE(reply->answer().ok);
    EXPECT_EQ(reply->answer().error, "Couldn't connect to server");
}

TEST_F(WebRequestsTest, StoppingDropsWhatIsUnderWay) {
    CurlWebRequests web(queue_);
    auto slow = web.get(url("/slow"));
    auto started = std::chrono::steady_clock::now();
    web.stop();
    // It does not wait for the slow answer (held back for 10 s).
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    queue_.drain();
    // A dropped request is not reported as failed: its reply stays open, so code waiting on done()
    // alone would wait forever.
    EXPECT_FALSE(slow->done());
    auto late = web.get(url("/text"));
    // One drain must be enough, so the failure has to be queued by the time get returns.
    queue_.drain();
    ASSERT_TRUE(late->done());
    EXPECT_FALSE(late->answer().ok);
}

}  // namespace
}  // namespace tillmark
