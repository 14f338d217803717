#pragma once
// The service's log: one line per event, as key=value fields after the time
// and level, e.g.
//   time=2025-05-01T10:00:00.123Z level=info msg=request method=GET path="/*/pipe" status=200 client=127.0.0.1
// Values that come from clients are quoted and escaped, so a request cannot
// start a line of its own; the private code never reaches a line (paths are
// masked before they are logged).
#include <functional>
#include <string>
#include <string_view>

namespace tillmark::board {

using LogSink = std::function<void(std::string_view line)>;

class LogLine {
public:
    LogLine(std::string_view level, std::string_view message);
    LogLine& add(std::string_view key, std::string_view value);
    LogLine& add(std::string_view key, long long value);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace tillmark::board
