/*
 * Formats each line for stderr and copies it into the captures alive at that moment. Log::info and
 * Log::error both go through deliver, which reads the shared echo flag and capture list.
 * LogCapture objects enter that list when built and leave it when destroyed.
 */
#include "platform/engine/log.hpp"

#include <algorithm>
#include <cstdio>

namespace tillmark {

namespace {
std::vector<LogCapture*>& captures() {
    // Made on first use, so a line logged during another file's static initialisation still finds
    // a constructed list.
    static std::vector<LogCapture*> list;
    return list;
}
bool g_infoEcho = true;
}  // namespace

void deliver(LogLevel level, std::string_view text) {
    // Errors always reach stderr; information lines only when asked for.
    if (level == LogLevel::Error || g_infoEcho) {
        // A string_view need not end in a null character, so the precision passes its length.
        std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info]",
                     static_cast<int>(text.size()), text.data());
    }
    for (LogCapture* c : captures()) c->lines_.push_back({level, std::string(text)});
}

void Log::info(std::string_view text) { deliver(LogLevel::Info, text); }
void Log::error(std::string_view text) { deliver(LogLevel::Error, text); }
void Log::setInfoEcho(bool on) { g_infoEcho = on; }

LogCapture::LogCapture() { captures().push_back(this); }
// Removal is by address, so captures may end in any order.
LogCapture::~LogCapture() { std::erase(captures(), this); }

bool LogCapture::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

bool LogCapture::containsError(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == LogLevel::Error && l.text.find(text) != std::string::npos;
    });
}

}  // namespace tillmark
