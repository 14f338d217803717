#include "board/entry_rules.hpp"

#include <gtest/gtest.h>

namespace tillmark::board {
namespace {

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(EntryRules, CleanName) {
    struct Case {
        std::string raw;
        std::string clean;
    };
    const Case cases[] = {
        {"Vantix", "Vantix"},
        {"a|999999\nb", "a999999b"},                   // cannot forge a second line or field
        {"\r\n\t\x1b[31mred", "[31mred"},               // C0 controls, escape included
        {"del\x7f", "del"},
        {"c1\xc2\x85\xc2\x9f!", "c1!"},                 // NEL and another C1 control
        {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "lsps"},        // Unicode line and paragraph separators
        {"  padded  ", "padded"},
        {"in  side", "in  side"},
        {"\xc3\xa9l\xc3\xa8ve", "\xc3\xa9l\xc3\xa8ve"},  // UTF-8 kept
        {"\xf0\x9f\x9a\x9c tractor", "\xf0\x9f\x9a\x9c tractor"},
        {"bad\xff\xfe" "bytes", "badbytes"},                // invalid bytes dropped
        {"over\xc0\xaflong", "overlong"},                // an overlong "/"
        {"sur\xed\xa0\x80rogate", "surrogate"},
        {"cut\xe2\x82", "cut"},                          // a truncated sequence
        {std::string("nul\0x", 5), "nulx"},
        {"|||", ""},
        {"   ", ""},
        {"", ""},
        {std::string(40, 'x'), std::string(kMaxNameChars, 'x')},
        {repeat("\xc3\xa9", 40), repeat("\xc3\xa9", kMaxNameChars)},  // the limit counts characters, not bytes
        // Spaces left at the cut are trimmed too.
        {std::string(31, 'y') + "  z", std::string(31, 'y')},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanName(c.raw), c.clean) << c.raw;
}

TEST(EntryRules, ParseScore) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> score;
    };
    const Case cases[] = {
        {"0", 0},
        {"7000", 7000},
        {"007", 7},
        {"2147483647", kMaxScore},
        {"2147483648", std::nullopt},  // one past the range
        {"9999999999", std::nullopt},
        {"12345678901", std::nullopt},  // more digits than any score has
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseScore(c.text), c.score) << c.text;
}

}  // namespace
}  // namespace tillmark::board
