#pragma once
// Answers one request from its method and target: the request is read by
// parseBoardRequest, then the store is asked. No sockets here; the HTTP server
// only carries bytes in and out.
#include <string>
#include <string_view>

#include "board/board_log.hpp"
#include "board/board_request.hpp"
#include "board/board_store.hpp"

namespace tillmark::board {

struct BoardReply {
    int status = 200;
    std::string body;
};

class BoardService {
public:
    // `lines`: how many entries an answer lists at most.
    BoardService(BoardCodes codes, BoardStore& store, std::size_t lines, LogSink log);

    BoardReply handle(std::string_view method, std::string_view target);
    const BoardCodes& codes() const { return codes_; }

private:
    BoardReply board();
    BoardReply storageFailed(std::string_view what, const std::string& error);

    BoardCodes codes_;
    BoardStore& store_;
    std::size_t lines_;
    LogSink log_;
};

}  // namespace tillmark::board
