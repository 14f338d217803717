#include "platform/services/system_services.hpp"

#include <cctype>

#include "platform/engine/log.hpp"

namespace tillmark {

bool isWebAddress(std::string_view url) {
    auto startsWith = [url](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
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
