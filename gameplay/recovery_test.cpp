/*
 * Runs the vehicle recovery in a small physical world: a four-wheeled tractor on flat ground,
 * three road points, a level with a countdown and a reset button. The fixture wires these
 * together, and the tests then tip the vehicle, hold it still or leave it alone. Results are read
 * from the public tilt, stuckFor and offered values, the button's visibility and the countdown.
 * Physics keeps running during the frames, which is why positions and times are compared with
 * tolerances.
 */
#include "gameplay/recovery.hpp"

#include <gtest/gtest.h>

#include "gameplay/drive_controllers.hpp"
#include "gameplay/world_fixture_test.hpp"
#include "platform/engine/registry.hpp"
#include "platform/input/input.hpp"

namespace tillmark {
namespace {

// Members are initialised in the order they are declared, so vehicle has to stay ahead of body and
// drive, which are added to it.
struct Recovery : WorldFixture {
    GameObject& vehicle = at("Tractor", {0, 1.1f, 0}, "Player");
    Rigidbody& body = vehicle.addComponent<Rigidbody>();
    TractorControlFLAT& drive = vehicle.addComponent<TractorControlFLAT>();
    gameScript& level = at("GameManager", {}).addComponent<gameScript>();
    GameObject& button = at("ResetButton", {});
    VehicleRecovery& recovery = at("Recovery", {}).addComponent<VehicleRecovery>();

    Recovery() {
        body.mass = 400;
        vehicle.addComponent<BoxCollider>().size = {2, 1, 3.6f};
        for (float x : {-1.1f, 1.1f})
            for (float z : {-1.3f, 1.3f}) {
                GameObject& w = host.engine().createObject("Wheel", &vehicle);
                // With the origin at 1.1, the mount at -0.3, suspension 0.3 and radius 0.5, the
                // wheels reach down to height 0, about the ground's surface.
                w.transform().setLocalPosition({x, -0.3f, z});
                auto& wheel = w.addComponent<WheelCollider>();
                wheel.radius = 0.5f;
                wheel.suspensionDistance = 0.3f;
            }
        at("Ground", {}).addComponent<BoxCollider>().size = {400, 0.02f, 400};
        for (auto [x, z, yaw] : {std::tuple{40.0f, 0.0f, 90.0f}, {-30.0f, 5.0f, 0.0f}, {100.0f, 100.0f, 45.0f}}) {
            GameObject& p = at("RoadPoint", {x, 0, z});
            p.transform().setEulerAngles({0, yaw, 0});
            recovery.roadPoints.push_back(&p);
        }
        recovery.level = &level;
        recovery.button = &button;
    }
    // Reads the value through the script registry by field name, so the test depends on
    // "totalTime" staying registered.
    float countdown() {
        return ScriptRegistry::instance().find("gameScript")->field("totalTime")->get(level).asDouble();
    }
    // The key stays down for one whole frame so that update() sees the press, and is released
    // before the second frame so that later presses count as new.
    void press(const char* key) {
        Input::keyDown(key);
        frames(1);
        Input::keyUp(key);
        frames(1);
    }
};

TEST_F(Recovery, AVehicleOnItsRoofIsPutBackOnTheNearestRoadPointForItsSeconds) {
    frames(2);
    EXPECT_FALSE(recovery.offered);
    EXPECT_FALSE(button.activeSelf());
    // From (-20, 0) the point at (-30, 5) is nearest: squared distance 125 against 3600 for the
    // one at (40, 0). The yaw of 30 differs from that point's 0, so the heading check below proves
    // the turn.
    vehicle.transform().setPosition({-20, 1.5f, 0});
    vehicle.transform().setEulerAngles({0, 30, 180});
    frames(1);
    EXPECT_NEAR(recovery.tilt, 180, 1);
    EXPECT_TRUE(recovery.offered);
    EXPECT_TRUE(button.activeSelf());
    const float before = countdown();
    press("r");
    Vec3 p = vehicle.transform().position();
    EXPECT_NEAR(p.x, -30, 0.3f);
    EXPECT_NEAR(p.z, 5, 0.3f);
    EXPECT_LT(std::fabs(p.y - VehicleRecovery::rideHeight(vehicle)), 0.2f);
    EXPECT_LT(recovery.tilt, 2);
    EXPECT_NEAR(vehicle.transform().eulerAngles().y, 0, 1);  // along the road point
    EXPECT_NEAR(before - countdown(), recovery.penaltySeconds, 0.1f);
    EXPECT_FALSE(recovery.offered);
    EXPECT_FALSE(button.activeSelf());
}

TEST_F(Recovery, StandingStillWithAPedalHeldIsOfferedAfterItsSeconds) {
    // Freezing the body keeps its speed at zero however hard the drive pushes.
    body.setConstraints(RigidbodyConstraints::FreezeAll);  // against a wall
    frames(2);
    drive.onRace();
    // With stuckSeconds at 4, the checks fall at about 3.5 s and 4.5 s, either side of the limit.
    seconds(recovery.stuckSeconds - 0.5);
    EXPECT_FALSE(recovery.offered);
    seconds(1);
    EXPECT_TRUE(recovery.offered);
    // Letting go of the pedal is not being stuck.
    drive.onLeave();
    frames(1);
    EXPECT_FALSE(recovery.offered);
    EXPECT_EQ(recovery.stuckFor, 0);
}

// Tries both ways in, the key and a direct call, since the refusal sits in Reset() itself. A
// wrongly accepted reset would cost 10 s, far more than the half second allowed.
TEST_F(Recovery, WithNothingOfferedTheResetControlDoesNothing) {
    frames(2);
    const Vec3 before = vehicle.transform().position();
    const float time = countdown();
    press("r");
    recovery.Reset();
    EXPECT_NEAR((vehicle.transform().position() - before).length(), 0, 0.1f);
    EXPECT_GT(countdown(), time - 0.5f);  // only the frames that passed
}

TEST_F(Recovery, RideHeightIsTheTallestWheelsReachBelowItsMount) {
    EXPECT_NEAR(VehicleRecovery::rideHeight(vehicle), 0.3f + 0.5f + 0.3f, 1e-5);
}

}  // namespace
}  // namespace tillmark
