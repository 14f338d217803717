#include "gameplay/level_controller.hpp"

#include <gtest/gtest.h>

namespace tillmark {
namespace {

TEST(LevelTimer, FormatsMinutesAndRoundedSeconds) {
    struct Case {
        float left;
        const char* text;
    };
    const Case cases[] = {
        {430.0f, "Timer:07:10"},
        {429.6f, "Timer:07:10"},
        {59.7f, "Timer:01:00"},   // 60 rounded seconds carry into the minutes
        {0.4f, "Timer:00:00"},
        {62.5f, "Timer:01:02"},   // halves go to even
        {63.5f, "Timer:01:04"},
        {599.9f, "Timer:10:00"},
        {-0.01f, "Timer:00:00"},  // the frame that steps below zero
    };
    for (const Case& c : cases) EXPECT_EQ(gameScript::timerText(c.left), c.text) << c.left;
}

}  // namespace
}  // namespace tillmark
