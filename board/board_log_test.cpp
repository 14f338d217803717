/*
 * Checks the text of finished log lines: how awkward values are quoted and escaped, and the order
 * and shape of the fields around them.
 */
#include "board/board_log.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace tillmark::board {
namespace {

TEST(BoardLog, FieldsAreQuotedAndEscapedSoNoValueStartsALine) {
    struct Case {
        std::string value;
        std::string logged;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"two words", "\"two words\""},
        {"", "\"\""},
        {"a\nlevel=error msg=forged", "\"a\\x0Alevel=error msg=forged\""},
        {"cr\r", "\"cr\\x0D\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"k=v", "\"k=v\""},
        {"\xc2\x85nel", "\"\\xC2\\x85nel\""},  // a line break to some viewers
    };
    for (const Case& c : cases) {
        // The line is copied out because text() refers into a temporary LogLine that is gone after
        // this statement.
        std::string line = LogLine("info", "x").add("v", c.value).text();
        // The value is the last field, so all that follows " v=" is its logged form, quotes
        // included.
        EXPECT_EQ(line.substr(line.find(" v=") + 3), c.logged) << c.value;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}

TEST(BoardLog, TimeLevelMessageThenFields) {
    std::string line = LogLine("warn", "slow store").add("ms", 250).text();
    EXPECT_TRUE(std::regex_match(
        line, std::regex(R"(time=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z level=warn msg="slow store" ms=250)")))
        << line;
}

}  // namespace
}  // namespace tillmark::board
