#pragma once
// Engine log: one information line or one error line at a time. Lines go to
// stderr (information lines only when echo is on) and to every attached
// capture, so tests and the console can read them.
#include <string>
#include <string_view>
#include <vector>

namespace tillmark {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void info(std::string_view text);
void error(std::string_view text);
// Echo information lines to stderr (on by default; the game turns it on with
// TILLMARK_LOG). Error lines always go to stderr.
void setInfoEcho(bool on);
}

// Collects every line written while it lives. Captures nest.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    bool containsError(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    friend void deliver(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
};

}  // namespace tillmark
