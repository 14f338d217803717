#include "platform/net/board_answer.hpp"

#include <gtest/gtest.h>

namespace tillmark {
namespace {

TEST(BoardAnswer, Parse) {
    struct Case {
        const char* answer;
        std::vector<BoardRow> rows;
    };
    const Case cases[] = {
        {"", {}},
        {"Ann|12\nBob|9\n", {{"Ann", "12"}, {"Bob", "9"}}},
        // Further fields are ignored, empty lines dropped.
        {"Ann|12|x|y\n\nBob|9|z\n", {{"Ann", "12"}, {"Bob", "9"}}},
        {"Ann|12", {{"Ann", "12"}}},                  // no line feed at the end
        {"just one field\nBob|9", {{"Bob", "9"}}},     // fewer than two fields: skipped
        {"||Ann||12||\n", {{"Ann", "12"}}},            // empty fields dropped
        {"|\n||\n\n", {}},
        {"Ann|12\r\n", {{"Ann", "12\r"}}},             // lines end at the line feed only
        {"not found\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseBoardAnswer(c.answer), c.rows) << c.answer;
}

TEST(BoardAnswer, WhatIsWrittenReadsBack) {
    std::string answer;
    appendBoardLine(answer, "Ann", 12);
    appendBoardLine(answer, "Bob Smith", 2147483647);
    EXPECT_EQ(answer, "Ann|12\nBob Smith|2147483647\n");
    EXPECT_EQ(parseBoardAnswer(answer), (std::vector<BoardRow>{{"Ann", "12"}, {"Bob Smith", "2147483647"}}));
}

}  // namespace
}  // namespace tillmark
