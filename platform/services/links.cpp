/*
 * Passes web addresses to a replaceable opener. Links::open checks the address first, then records
 * and logs the request, and only then calls the opener, turning a failure into an error line. The
 * opener pointer is not owned, and setOpener puts g_null in place of null so that open can call it
 * without a check.
 */
#include "platform/services/links.hpp"

#include <cctype>

#include "platform/engine/log.hpp"
#include "platform/services/request_log.hpp"

namespace tillmark {

namespace {
class NullOpener : public LinkOpener {
public:
    bool open(const std::string&, std::string&) override { return true; }
};
NullOpener g_null;
LinkOpener* g_opener = &g_null;

// Only s is lowered, so prefix must be given in lower case.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool Links::isWebAddress(const std::string& url) {
    std::size_t rest = startsWithNoCase(url, "https://") ? 8 : startsWithNoCase(url, "http://") ? 7 : 0;
    if (rest == 0 || rest >= url.size() || url[rest] == '/') return false;
    // Bytes from 0x80 up pass, so UTF-8 text in an address is accepted.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void Links::open(const std::string& url) {
    if (!isWebAddress(url)) {
        Log::error("Not a web page address, not opened: \"" + url + "\"");
        return;
    }
    RequestLog::instance().record("link", url);
    Log::info("Opening web page " + url);
    if (std::string error; !g_opener->open(url, error)) Log::error("The web page " + url + " did not open: " + error);
}

void Links::setOpener(LinkOpener* opener) { g_opener = opener ? opener : &g_null; }

}  // namespace tillmark
