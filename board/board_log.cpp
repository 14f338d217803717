/*
 * Builds one log line as text: the constructor puts down the time, the level and the message, and
 * each add() appends one more field and returns the same object, so calls chain until text() is
 * read. Values go through appendValue, which leaves plain ones bare. Keys and the level are
 * written as given, so callers must pass plain words there.
 */
#include "board/board_log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tillmark::board {

namespace {

std::string utcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // gmtime_r fills the caller's own tm; gmtime would share one static result between threads
    // that log at once.
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return buf;
}

bool needsQuotes(std::string_view v) {
    if (v.empty()) return true;
    for (unsigned char c : v)
        if (c <= ' ' || c >= 0x7F || c == '"' || c == '=' || c == '\\') return true;
    return false;
}

// Printable ASCII stays; quotes and backslashes are escaped; every other
// byte (controls, and anything past ASCII that a viewer might take for a
// line break) becomes \xNN.
void appendValue(std::string& out, std::string_view v) {
    if (!needsQuotes(v)) {
        out.append(v);
        return;
    }
    out.push_back('"');
    for (unsigned char c : v) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < ' ' || c >= 0x7F) {
            // Four characters and the final zero: byte 0x0A becomes \x0A. The byte must be
            // unsigned, or 0x85 would print as a negative int with eight hex digits.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out.append(hex);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

}  // namespace

LogLine::LogLine(std::string_view level, std::string_view message) {
    text_ = "time=" + utcNow() + " level=";
    text_.append(level);
    add("msg", message);
}

LogLine& LogLine::add(std::string_view key, std::string_view value) {
    text_.push_back(' ');
    text_.append(key);
    text_.push_back('=');
    appendValue(text_, value);
    return *this;
}

LogLine& LogLine::add(std::string_view key, long long value) { return add(key, std::to_string(value)); }

}  // namespace tillmark::board
