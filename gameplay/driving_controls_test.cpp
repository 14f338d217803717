#include "gameplay/driving_controls.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tillmark {
namespace {

TEST(GamepadDriving, TheStickPastItsDeadZoneIsStretchedBackToFullTravel) {
    struct Case {
        float axis, deadZone, value;
    };
    const Case cases[] = {
        {0.1f, 0.15f, 0},            // a pad resting a little off centre steers nothing
        {0.15f, 0.15f, 0},           // the dead zone's edge is still in it
        {0.575f, 0.15f, 0.5f},       // half way through the live travel is half a turn
        {-0.575f, 0.15f, -0.5f},     // and the same to the left
        {1, 0.15f, 1},               // full travel is a full turn
        {-1, 0, -1},                 // no dead zone: the stick as it is
        {0.5f, 1, 0},                // a dead zone over all the travel: nothing, not a division by 0
        {std::nanf(""), 0.15f, 0},   // a broken reading steers nothing
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GamepadDriving::stickValue(c.axis, c.deadZone), c.value, 1e-6f) << c.axis << " " << c.deadZone;
}

}  // namespace
}  // namespace tillmark
