#pragma once
// What a request to the board asks for, read from its method and raw target
// alone. This is the whole of the service's input handling, so it can be fed
// any bytes (by tests and fuzzers) without a server or a store.
//
//   GET /health                              the service is up
//   GET /PUBLIC-OR-PRIVATE-CODE/pipe         the board
//   GET /PRIVATE-CODE/add-pipe/NAME/SCORE    adds or improves NAME's entry, then the board
#include <cstdint>
#include <string>
#include <string_view>

namespace tillmark::board {

// Longer targets are refused before anything else is looked at.
constexpr std::size_t kMaxTargetBytes = 512;

struct BoardCodes {
    std::string privateCode;
    std::string publicCode;
};

struct BoardRequest {
    enum class Kind { Health, Read, Add, Refused };
    Kind kind = Kind::Refused;
    std::string name;        // Add: cleaned, never empty
    std::int64_t score = 0;  // Add
    int status = 0;          // Refused: the HTTP status to answer
    std::string reason;      // Refused: one line for the client
};

BoardRequest parseBoardRequest(std::string_view method, std::string_view target, const BoardCodes& codes);

// The target as it may be logged: without its query, the first path segment
// (where a code goes) and any copy of the private code replaced by "*", and
// at most a few hundred bytes.
std::string maskedTarget(std::string_view target, std::string_view privateCode);

}  // namespace tillmark::board
