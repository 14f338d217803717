/*
 * Decides which score board addresses the run uses and, when neither the user nor the scene names
 * one, starts a board server inside the process. The choice takes a callback for the local case,
 * so the server starts only if it is reached. LocalBoard tries to start once and then repeats the
 * same addresses.
 */
#include "platform/net/local_board.hpp"

#include <cstdlib>

#include "board/board_server.hpp"
#include "board/secret.hpp"
#include "platform/engine/log.hpp"

namespace tillmark {

namespace {

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable becomes an empty string, as a std::string cannot be built from null.
    return v ? v : "";
}

BoardAddresses trimmed(BoardAddresses a) {
    for (std::string* url : {&a.privateUrl, &a.publicUrl})
        while (!url->empty() && url->back() == '/') url->pop_back();
    return a;
}

// Board lines go to the game's log on the main thread, the only thread the
// log is written from. A request that went well is not worth a line.
board::LogSink gameLog(MainThreadQueue& mainThread) {
    return [&mainThread](std::string_view line) {
        bool error = line.find(" level=error ") != std::string_view::npos ||
                     line.find(" level=warn ") != std::string_view::npos;
        // Drops request lines with a 2xx status; one with status=404 is still logged.
        if (line.find(" msg=request ") != std::string_view::npos && line.find(" status=2") != std::string_view::npos)
            return;
        // The text is copied into the task, which may run after the viewed line is gone.
        mainThread.post([text = "Score board: " + std::string(line), error] {
            if (error) Log::error(text);
            else Log::info(text);
        });
    };
}

}  // namespace

BoardAddresses boardAddressesFromEnvironment() {
    return {environment("TILLMARK_BOARD_PRIVATE_URL"), environment("TILLMARK_BOARD_PUBLIC_URL")};
}

BoardAddresses chooseBoardAddresses(const BoardAddresses& user, const BoardAddresses& scene,
                                    const std::function<BoardAddresses()>& local) {
    // Only the private address decides, and the pair is taken whole: a user who sets just the
    // public one gets the scene's or local pair.
    if (!user.privateUrl.empty()) return trimmed(user);
    if (!scene.privateUrl.empty()) return trimmed(scene);
    return local();
}

LocalBoard::LocalBoard(std::string dataDir, MainThreadQueue& mainThread)
    : dataDir_(std::move(dataDir)), mainThread_(mainThread) {}

LocalBoard::~LocalBoard() { stop(); }

BoardAddresses LocalBoard::addresses() {
    if (tried_) return addresses_;
    // Set before the start, so a failure is not retried and later calls return the same empty
    // addresses.
    tried_ = true;
    board::BoardConfig config;
    // Port 0 asks the system for any free port, so the addresses can be built only from the
    // started server's baseUrl().
    config.port = 0;
    config.codes = {board::randomCode(board::kPrivateCodeLength), board::randomCode(24)};
    config.dataDir = dataDir_;
    config.threads = 2;
    std::string error;
    server_ = board::BoardServer::start(config, gameLog(mainThread_), error);
    if (!server_) {
        Log::error("The local score board cannot start: " + error);
        return addresses_;
    }
    addresses_ = {server_->baseUrl() + "/" + config.codes.privateCode, server_->baseUrl() + "/" + config.codes.publicCode};
    return addresses_;
}

void LocalBoard::stop() {
    if (server_) server_->stop();
}

}  // namespace tillmark
