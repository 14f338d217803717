/*
 * Collects log lines in memory for checks and copies them to a file as they arrive, under one lock
 * so that several threads may log.
 */
#include "board/test_log.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace tillmark::board {

std::string TestLog::newFile(std::string_view stem) {
    static std::atomic<int> serial{0};
    const char* folder = std::getenv("TILLMARK_BOARD_TEST_LOGS");
    if (!folder || !*folder) return "/dev/null";
    // The process id keeps parallel test processes apart, and the serial keeps files within one
    // process apart.
    return std::string(folder) + "/" + std::string(stem) + "-" + std::to_string(getpid()) + "-" +
           std::to_string(serial++) + ".log";
}

TestLog::TestLog() : file_(newFile("service"), std::ios::app) {}

LogSink TestLog::sink() {
    // The sink holds a plain pointer to this object, so the log must outlive whatever writes
    // through it.
    return [this](std::string_view line) { write(line); };
}

void TestLog::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
    file_ << line << '\n' << std::flush;
}

std::vector<std::string> TestLog::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool TestLog::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const std::string& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace tillmark::board
