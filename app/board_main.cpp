// tillmark-board: the score-board service as a process of its own, for a board
// shared by many players. Settings come from options, then the environment
// (see --help); it stops cleanly on SIGTERM or SIGINT, answering every request
// it has taken before it closes the store.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "board/board_server.hpp"

using namespace tillmark::board;

namespace {

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tillmark-board";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/tillmark-board";
    return "tillmark-board-data";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(boardUsage().c_str(), stdout);
            return 0;
        }
    }
    BoardConfig config;
    config.dataDir = defaultDataDir();
    std::string error;
    if (!parseBoardOptions(args, [](const char* name) { return std::getenv(name); }, config, error)) {
        std::fprintf(stderr, "tillmark-board: %s\n%s", error.c_str(), boardUsage().c_str());
        return 2;
    }

    // The signals are taken by sigwait below, so every thread the server
    // starts inherits them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-answer must not end the process.
    signal(SIGPIPE, SIG_IGN);

    std::mutex logMutex;
    LogSink log = [&logMutex](std::string_view line) {
        std::lock_guard lock(logMutex);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    };
    auto server = BoardServer::start(config, log, error);
    if (!server) {
        log(LogLine("error", "cannot start").add("error", error).text());
        return 1;
    }
    int received = 0;
    sigwait(&stopSignals, &received);
    log(LogLine("info", "signal").add("signal", received == SIGTERM ? "SIGTERM" : "SIGINT").text());
    server->stop();
    return 0;
}
