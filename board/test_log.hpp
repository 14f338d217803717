#pragma once
// A log sink for tests: keeps the lines for checks and, when
// TILLMARK_BOARD_TEST_LOGS names a folder, appends them to a file there, so
// the suite's last test can search every line the service wrote.
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_log.hpp"

namespace tillmark::board {

class TestLog {
public:
    TestLog();
    LogSink sink();
    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;
    // A fresh file in the suite's log folder (for a child's output), or /dev/null.
    static std::string newFile(std::string_view stem);

private:
    void write(std::string_view line);
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::ofstream file_;
};

}  // namespace tillmark::board
