// The game's reader of the score board's answer on any text: every row it
// gives has a name and a score that are one field each, no row comes from
// nothing, and writing the rows out again reads back as the same rows.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/net/board_answer.hpp"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

bool oneField(const std::string& s) { return !s.empty() && s.find_first_of("|\n") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tillmark;
    std::string_view answer(reinterpret_cast<const char*>(data), size);
    const std::vector<BoardRow> rows = parseBoardAnswer(answer);

    std::size_t lines = 0;
    for (char c : answer) lines += c == '\n';
    check(rows.size() <= lines + 1);

    std::string again;
    for (const BoardRow& row : rows) {
        check(oneField(row.name) && oneField(row.score));
        again += row.name + "|" + row.score + "\n";
    }
    check(parseBoardAnswer(again) == rows);
    return 0;
}
