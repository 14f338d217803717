#include "platform/engine/math.hpp"

#include <gtest/gtest.h>

namespace tillmark {
namespace {

TEST(LerpAngle, TakesTheShortWayAndClampsTheFraction) {
    struct Case {
        float from, to, t, want;
    };
    const Case cases[] = {
        {0, 90, 0.1f, 9},       // a tenth of the gap
        {10, 350, 0.5f, 0},     // through 0, not through 180
        {350, 10, 0.5f, 360},   // the other way across 0
        {0, 90, 2.0f, 90},      // a fraction above 1 lands on the target
        {0, 90, -1.0f, 0},      // below 0 stays
        {0, 180, 0.5f, 90},     // exactly half a turn goes the positive way
    };
    for (const Case& c : cases) EXPECT_NEAR(lerpAngle(c.from, c.to, c.t), c.want, 1e-4) << c.from << "->" << c.to;
}

TEST(PingPong, BouncesBetweenZeroAndTheLength) {
    struct Case {
        float t, length, want;
    };
    const Case cases[] = {
        {3, 10, 3},     // on the way up
        {25, 10, 5},    // on the way down of the second bounce
        {-3, 10, 3},    // before zero mirrors
        {7, 0, 0},      // no length, no travel
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(pingPong(c.t, c.length), c.want) << c.t << " in " << c.length;
}

TEST(MoveTowards, StepsAtMostTheLimitAndLandsWhenClose) {
    EXPECT_EQ(moveTowards({0, 0, 0}, {10, 0, 0}, 2), (Vec3{2, 0, 0}));
    EXPECT_EQ(moveTowards({0, 0, 0}, {1, 0, 0}, 2), (Vec3{1, 0, 0}));
    EXPECT_EQ(moveTowards({4, 4, 4}, {4, 4, 4}, 2), (Vec3{4, 4, 4}));
}

}  // namespace
}  // namespace tillmark
