/*
 * Fetches web addresses on one background thread and hands the outcome back through the main
 * thread's queue. get() puts a request in a list under the mutex and wakes the worker; run() takes
 * the list over, drives the transfers with libcurl and lets finish() post each completed one. The
 * mutex guards only the list and the stop flag, while the transfers belong to the worker alone.
 * stop() has to end the worker before the multi handle is freed.
 */
#include "platform/net/curl_web_requests.hpp"

#include <curl/curl.h>

#include <map>

namespace tillmark {

namespace {

struct Transfer {
    std::shared_ptr<WebReply> reply;
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
};

// Returning fewer bytes than were given makes libcurl abort. With a limit of 65536 and 60000 bytes
// kept, a piece of 8000 would make 68000, so it is refused whole and tooLarge records why.
std::size_t keepBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (t.body.size() + bytes > t.limit) {
        t.tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    t.body.append(data, bytes);
    return bytes;
}

void finish(MainThreadQueue& mainThread, CURL* easy, Transfer& t, CURLcode result) {
    WebAnswer a;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &a.status);
    // Comes before the general error branch, since an abort by keepBody() arrives as a mere write
    // error that would hide the real reason.
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        a.error = "the answer is longer than " + std::to_string(t.limit) + " bytes";
    } else if (result != CURLE_OK) {
        // libcurl's fixed text for the code: its detailed messages may quote the address.
        a.error = curl_easy_strerror(result);
    } else {
        // Any status outside 200..299 is a failure, though its body is still handed on: a 404 has
        // ok false, the page as text and the status in the error. Redirects are not followed, so a
        // 302 fails as well.
        a.ok = a.status >= 200 && a.status < 300;
        a.text = std::move(t.body);
        if (!a.ok) a.error = "the server answered with status " + std::to_string(a.status);
    }
    mainThread.post([reply = t.reply, a = std::move(a)]() mutable { reply->finish(std::move(a)); });
}

}  // namespace

CurlWebRequests::CurlWebRequests(MainThreadQueue& mainThread, WebLimits limits)
    : mainThread_(mainThread), limits_(limits) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
}

CurlWebRequests::~CurlWebRequests() {
    stop();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

std::shared_ptr<const WebReply> CurlWebRequests::get(std::string url) {
    auto reply = std::make_shared<WebReply>();
    std::lock_guard lock(mutex_);
    if (stopping_) {
        mainThread_.post([reply] { reply->finish({false, 0, "", "the game is closing"}); });
        return reply;
    }
    queued_.emplace_back(std::move(url), reply);
    // Started under the lock, after the stop check, so no worker can begin once stop() has set the
    // flag.
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    return reply;
}

void CurlWebRequests::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    // Joined without holding the mutex, because run() needs it to see the flag; holding it here
    // would deadlock.
    if (worker_.joinable()) worker_.join();
}

void CurlWebRequests::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, Transfer> transfers;
    while (true) {
        std::vector<std::pair<std::string, std::shared_ptr<WebReply>>> starting;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            starting.swap(queued_);
        }
        for (auto& [url, reply] : starting) {
            CURL* easy = curl_easy_init();
            // A std::map keeps its elements in place as others come and go, so the pointer given
            // to CURLOPT_WRITEDATA stays valid until the erase below.
            Transfer& t = transfers[easy];
            t.reply = std::move(reply);
            t.limit = limits_.maxAnswerBytes;
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            // One request now and then: a connection kept open would only hold
            // one of the server's workers, and the game's quit, for nothing.
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.timeout.count()));
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
            // Refuses an answer by its announced length; keepBody() counts what really arrives.
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxAnswerBytes));
            curl_easy_setopt(easy, CURLOPT_USERAGENT, "Tillmark");
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepBody);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
            curl_multi_add_handle(multi, easy);
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // The result and status are read first, as removing the handle invalidates the message
            // and cleanup frees the handle. The map entry goes last because the handle points to
            // it.
            finish(mainThread_, easy, transfers[easy], msg->data.result);
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            transfers.erase(easy);
        }
        // Sleeps until a socket is ready, a wakeup comes or a second has passed. A wakeup sent
        // before this call still ends it at once, so a request queued meanwhile is not left
        // waiting.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, t] : transfers) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
}

}  // namespace tillmark
