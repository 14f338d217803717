#pragma once
// The score board's answer, as the service writes it and the game reads it:
// one entry a line (lines end with a line feed), fields separated by "|", the
// name first and the score second; readers ignore any further fields. Both the
// board service and the game include this file, so it needs nothing but the
// standard library.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tillmark {

struct BoardRow {
    std::string name;
    std::string score;

    bool operator==(const BoardRow&) const = default;
};

// The service guarantees that a name holds neither "|" nor a line break.
inline void appendBoardLine(std::string& answer, std::string_view name, std::int64_t score) {
    answer.append(name);
    answer.push_back('|');
    answer.append(std::to_string(score));
    answer.push_back('\n');
}

// Empty lines and empty fields are dropped; a line with fewer than two fields
// is skipped.
inline std::vector<BoardRow> parseBoardAnswer(std::string_view answer) {
    std::vector<BoardRow> rows;
    while (!answer.empty()) {
        std::size_t end = answer.find('\n');
        std::string_view line = answer.substr(0, end);
        answer = end == std::string_view::npos ? std::string_view() : answer.substr(end + 1);
        std::string_view fields[2];
        std::size_t found = 0;
        while (!line.empty() && found < 2) {
            std::size_t bar = line.find('|');
            std::string_view field = line.substr(0, bar);
            line = bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1);
            if (!field.empty()) fields[found++] = field;
        }
        if (found == 2) rows.push_back({std::string(fields[0]), std::string(fields[1])});
    }
    return rows;
}

}  // namespace tillmark
