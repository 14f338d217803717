#include "platform/net/web_requests.hpp"

#include <curl/curl.h>

namespace tillmark {

std::shared_ptr<const WebReply> NullWebRequests::get(std::string) {
    auto reply = std::make_shared<WebReply>();
    mainThread_.post([reply] { reply->finish({false, 0, "", "web requests are off in this run"}); });
    return reply;
}

std::string urlEscape(std::string_view text) {
    // Length 0 would make libcurl measure the text with strlen.
    if (text.empty()) return {};
    // libcurl ignores the handle here (since 7.82), so no transfer is needed.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

}  // namespace tillmark
