/*
 * Turns one parsed request into a status and a text body. handle() picks the store call by the
 * request's kind; a stored add goes on to board(), so the client gets the refreshed list in the
 * same answer. When a store call fails, storageFailed() replaces the whole reply.
 */
#include "board/board_service.hpp"

#include "platform/net/board_answer.hpp"

namespace tillmark::board {

BoardService::BoardService(BoardCodes codes, BoardStore& store, std::size_t lines, LogSink log)
    : codes_(std::move(codes)), store_(store), lines_(lines), log_(std::move(log)) {}

BoardReply BoardService::handle(std::string_view method, std::string_view target) {
    BoardRequest request = parseBoardRequest(method, target, codes_);
    std::string error;
    switch (request.kind) {
        case BoardRequest::Kind::Health:
            if (!store_.ping(error)) return storageFailed("health", error);
            return {200, "ok\n"};
        case BoardRequest::Kind::Read:
            return board();
        case BoardRequest::Kind::Add:
            if (!store_.submit(request.name, request.score, error)) return storageFailed("add", error);
            return board();
        case BoardRequest::Kind::Refused:
            break;
    }
    return {request.status, request.reason + "\n"};
}

BoardReply BoardService::board() {
    std::vector<BoardEntry> entries;
    std::string error;
    if (!store_.top(lines_, entries, error)) return storageFailed("read", error);
    // The defaults stand here: a board without entries answers 200 with an empty body.
    BoardReply reply;
    for (const BoardEntry& e : entries) appendBoardLine(reply.body, e.name, e.score);
    return reply;
}

BoardReply BoardService::storageFailed(std::string_view what, const std::string& error) {
    // The store's error text goes to the log alone; the client gets fixed wording.
    if (log_) log_(LogLine("error", "storage failed").add("during", what).add("error", error).text());
    return {503, "the board's storage is not answering\n"};
}

}  // namespace tillmark::board
