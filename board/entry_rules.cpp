/*
 * Cleans names and reads scores before they become board entries. cleanName() walks the raw bytes
 * one code point at a time: decodeUtf8() validates each, allowedInName() filters it, and the
 * original bytes are copied unchanged. parseScore() is independent of this and rejects bad text
 * instead of repairing it.
 */
#include "board/entry_rules.hpp"

namespace tillmark::board {

namespace {

// The code point starting at text[i] and its length in bytes; length 0 for an
// invalid sequence (stray continuation, overlong form, surrogate, past U+10FFFF).
struct CodePoint {
    char32_t value;
    std::size_t length;
};

CodePoint decodeUtf8(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t value;
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (i + length > text.size()) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // `least` catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes must
    // reach.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0, 0};
    return {value, length};
}

bool allowedInName(char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return false;  // control characters
    if (c == 0x2028 || c == 0x2029) return false;                          // line and paragraph separators
    return c != U'|';
}

}  // namespace

std::string cleanName(std::string_view raw) {
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < raw.size() && chars < kMaxNameChars) {
        CodePoint cp = decodeUtf8(raw, i);
        if (cp.length == 0) {
            // Skips one byte, not the length the lead byte promised, so a valid character after a
            // broken sequence is kept.
            ++i;
            continue;
        }
        // Leading spaces and dropped characters don't count towards the limit.
        if (allowedInName(cp.value) && !(cp.value == U' ' && out.empty())) {
            out.append(raw.substr(i, cp.length));
            ++chars;
        }
        i += cp.length;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::optional<std::int64_t> parseScore(std::string_view text) {
    // Ten digits are enough for kMaxScore and can't overflow the 64-bit value; leading zeros count
    // as digits.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxScore) return std::nullopt;
    return value;
}

}  // namespace tillmark::board
