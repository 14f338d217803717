#include "platform/services/system_services.hpp"

#include <cctype>

#include "platform/engine/log.hpp"

namespace tillmark {

bool isWebAddress(std::string_view url) {
    auto startsWith = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    std::size_t rest = startsWith("https://") ? 8 : startsWith("http://") ? 7 : 0;
    // A host must follow, and no space or control character may split the
    // address where a browser is started with it.
    if (rest == 0 || rest >= url.size() || url[rest] == '/') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void SystemServices::openLink(const std::string& url) {
    lastLink_ = url;
    ++linksOpened_;
    if (!isWebAddress(url)) {
        Log::info("Not opening \"" + url + "\": only http and https addresses go to the browser");
        return;
    }
    if (shell_) shell_->openUrl(url);
}

void SystemServices::setClipboard(const std::string& text) {
    clipboard_ = text;
    if (shell_) shell_->setClipboardText(text);
}

}  // namespace tillmark
