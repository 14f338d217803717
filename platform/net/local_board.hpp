#pragma once
// Where the score board is this run. A user points the game at a shared board
// with TILLMARK_BOARD_PRIVATE_URL (and TILLMARK_BOARD_PUBLIC_URL); a scene may
// set its own addresses; with neither, the game runs the board service itself,
// in this process on a loopback port, with the board in the game's data
// folder, and talks to it over HTTP like to any other.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/main_thread.hpp"

namespace tillmark {

namespace board {
class BoardServer;
}

struct BoardAddresses {
    std::string privateUrl;  // base address for adding scores: holds the private code, never to be shown or logged
    std::string publicUrl;   // base address for reading the board

    bool operator==(const BoardAddresses&) const = default;
};

// The user's addresses from the environment; empty fields where unset.
BoardAddresses boardAddressesFromEnvironment();

class LocalBoard {
public:
    // `dataDir` empty: the board lives in memory for the run. The service's
    // log lines reach the game's log through `mainThread`.
    LocalBoard(std::string dataDir, MainThreadQueue& mainThread);
    ~LocalBoard();

    // Starts the service on first use. A private code is made fresh for each
    // run and lives only in memory. Empty addresses (and an error line) when
    // the service cannot start.
    BoardAddresses addresses();
    void stop();

private:
    std::string dataDir_;
    MainThreadQueue& mainThread_;
    std::unique_ptr<board::BoardServer> server_;
    BoardAddresses addresses_;
    bool tried_ = false;
};

// The addresses to use: the user's when they name a private address, else
// the scene's when it does, else the local board's (`local` is only asked
// then). A trailing "/" is dropped so that "/add-pipe/" can follow.
BoardAddresses chooseBoardAddresses(const BoardAddresses& user, const BoardAddresses& scene,
                                    const std::function<BoardAddresses()>& local);

}  // namespace tillmark
