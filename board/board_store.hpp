#pragma once
// Where a board's entries live. One entry per name; a name's score only ever
// goes up. The service picks one store at start-up (SQLite or Redis); both
// answer the same questions the same way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tillmark::board {

struct BoardEntry {
    std::string name;
    std::int64_t score = 0;

    bool operator==(const BoardEntry&) const = default;
};

class BoardStore {
public:
    virtual ~BoardStore() = default;
    // Adds the entry, or raises the name's score when `score` is higher; a
    // lower or equal score changes nothing. False, with `error`, when the
    // storage failed. Safe to call from many threads at once.
    virtual bool submit(std::string_view name, std::int64_t score, std::string& error) = 0;
    // The best `count` entries, best first; equal scores in descending byte
    // order of the name (the order Redis gives).
    virtual bool top(std::size_t count, std::vector<BoardEntry>& out, std::string& error) = 0;
    // Whether the storage answers at all, for the health path.
    virtual bool ping(std::string& error) = 0;
};

}  // namespace tillmark::board
