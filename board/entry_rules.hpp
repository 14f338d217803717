#pragma once
// What a board entry may hold. A name arrives from any client; it is cleaned
// before it is stored so that it can never break the answer's line format.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tillmark::board {

constexpr std::size_t kMaxNameChars = 32;
constexpr std::int64_t kMaxScore = 2147483647;  // scores are whole numbers from 0 to this

// Drops invalid UTF-8, control characters (C0, DEL, C1), the Unicode line and
// paragraph separators and "|"; trims spaces at both ends; keeps at most
// kMaxNameChars characters. Empty when nothing printable is left.
std::string cleanName(std::string_view raw);

// Decimal digits only (no sign, no spaces), at most kMaxScore.
std::optional<std::int64_t> parseScore(std::string_view text);

}  // namespace tillmark::board
