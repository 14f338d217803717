/*
 * Runs the showroom scripts in a GameHost with fixed frames of 1/60 s and simulated pointers,
 * wheel and buttons. Tests place objects, feed input, step the engine and compare fields or
 * transforms with values worked out from the rates and limits. Input is usually given a frame of
 * its own before it moves, because the scripts treat a new press differently from a movement.
 */
#include "frontend/showroom_camera.hpp"

#include <gtest/gtest.h>

#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"

namespace tillmark {
namespace {

class ShowroomTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;
    Engine& engine() { return host.engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine().frame(kFrame);
    }
    // The camera is 8 back and 2 above the target, so the distance starts at the square root of
    // 68, about 8.25, and the pitch at about 14 degrees. Adding the component already runs Init,
    // which makes a target of its own; start then runs Init again with the one assigned here.
    cameraMovingScript_menu& orbitCamera() {
        GameObject& target = engine().createObject("Target");
        target.transform().setPosition({0, 1, 0});
        GameObject& cam = engine().createObject("Camera");
        cam.transform().setPosition({0, 3, 8});
        cam.transform().lookAt({0, 1, 0});
        cam.addComponent<Camera>();
        auto& orbit = cam.addComponent<cameraMovingScript_menu>();
        orbit.target = &target;
        frames(1);  // start: Init from the present pose
        return orbit;
    }
    GameHost host{{"", "", 1, {}}};
};

TEST_F(ShowroomTest, InitTakesThePresentPoseAndMakesATargetWhenThereIsNone) {
    GameObject& cam = engine().createObject("Camera");
    cam.transform().setPosition({0, 0, -4});
    auto& orbit = cam.addComponent<cameraMovingScript_menu>();  // enabled: Init runs
    ASSERT_TRUE(orbit.target);
    EXPECT_EQ(orbit.target->name(), "Cam Target");
    EXPECT_NEAR(orbit.target->transform().position().z, 1, 1e-4);  // 5 in front
    EXPECT_NEAR(orbit.currentDistance, 5, 1e-4);
    // Switched off and on, it starts again from where it is and keeps its target.
    GameObject* made = orbit.target.get();
    // The made target stays at z = 1, so a camera at -7 is 8 away.
    cam.transform().setPosition({0, 0, -7});
    // Switching the object on again runs Init through onEnable, with no frame needed.
    cam.setActive(false);
    cam.setActive(true);
    EXPECT_EQ(orbit.target.get(), made);
    EXPECT_NEAR(orbit.desiredDistance, 8, 1e-4);
}

TEST_F(ShowroomTest, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, want;
    };
    // One turn is added or taken off first: -500 becomes -140 and clamps to -80, while -725
    // becomes -365 and still needs the clamp to -360.
    const Case cases[] = {{-500, -80, 80, -80}, {-370, -360, 360, -10}, {370, -360, 360, 10},
                          {45, -80, 80, 45},    {95, -80, 80, 80},      {-725, -360, 360, -360}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(cameraMovingScript_menu::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

TEST_F(ShowroomTest, PitchNeverLeavesItsLimits) {
    auto& orbit = orbitCamera();
    Input::pointerDown(0, {600, 300});
    // The touch has to begin in a frame of its own, since only the Moved phase orbits.
    frames(1);
    for (int i = 1; i <= 30; ++i) {
        // Each step of 400 lowers the pitch by 400 x 5 x 0.002 = 4 degrees, so from about 14 the
        // limit of -80 is reached after 24 of the 30 steps.
        Input::pointerMove(0, {600, 300.0f + 400.0f * static_cast<float>(i)});
        frames(1);
        EXPECT_GE(orbit.yDeg, orbit.yMinLimit);
    }
    EXPECT_FLOAT_EQ(orbit.yDeg, -80);
    for (int i = 1; i <= 60; ++i) {
        // Starts from 12300, where the first loop ended (300 + 30 x 400). At 4 degrees a step, the
        // way from -80 to 80 takes 40 of the 60 steps.
        Input::pointerMove(0, {600, 12300.0f - 400.0f * static_cast<float>(i)});
        frames(1);
        EXPECT_LE(orbit.yDeg, orbit.yMaxLimit);
    }
    EXPECT_FLOAT_EQ(orbit.yDeg, 80);
    Input::pointerUp(0, {600, -11700});
    frames(1);
}

TEST_F(ShowroomTest, PinchStopsAtTheNearLimitAndTheCameraEasesThere) {
    auto& orbit = orbitCamera();
    const float start = orbit.currentDistance;
    Input::pointerDown(0, {600, 360});
    Input::pointerDown(1, {680, 360});
    frames(1);
    for (int i = 1; i <= 20; ++i) {  // spreading the fingers brings it nearer
        // The gap grows by 800 a step, which takes 800 / 60 x 10 x 0.0025, a third, off the wanted
        // distance. From 8.25 it passes 0.6 at the seventh step, and the rest press against the
        // limit.
        Input::pointerMove(0, {600.0f - 400.0f * static_cast<float>(i), 360});
        Input::pointerMove(1, {680.0f + 400.0f * static_cast<float>(i), 360});
        frames(1);
        EXPECT_GE(orbit.desiredDistance, orbit.minDistance);
    }
    EXPECT_FLOAT_EQ(orbit.desiredDistance, orbit.minDistance);
    EXPECT_LT(orbit.currentDistance, start);
    EXPECT_GT(orbit.currentDistance, orbit.minDistance);  // easing, not a jump
    Input::pointerUp(0, {0, 360});
    Input::pointerUp(1, {1280, 360});
    // Each frame closes 5 / 60, a twelfth, of what is left; after 120 frames about 0.003 %
    // remains, well inside the tolerance.
    frames(120);
    EXPECT_NEAR(orbit.currentDistance, orbit.minDistance, 1e-3);
    // Nothing has panned, so the offset is zero and the real distance to the target equals
    // currentDistance.
    EXPECT_NEAR(Vec3::distance(orbit.transform().position(), orbit.target->transform().position()), orbit.minDistance, 1e-3);
}

TEST_F(ShowroomTest, ThreeTouchesNeitherZoomNorOrbitButTheViewStillEases) {
    auto& orbit = orbitCamera();
    orbit.xDeg += 40;  // a wanted view the camera has not reached yet
    const float wantDistance = orbit.desiredDistance, wantPitch = orbit.yDeg;
    for (int id = 0; id < 3; ++id) Input::pointerDown(id, {400.0f + 100.0f * static_cast<float>(id), 360});
    frames(1);
    const Quat before = orbit.transform().rotation();
    for (int i = 1; i <= 10; ++i) {
        // The fingers both spread and move along y, so a pinch or an orbit taken from the first
        // touches would change the distance or the pitch.
        for (int id = 0; id < 3; ++id)
            Input::pointerMove(id, {400.0f + 100.0f * static_cast<float>(id) * (1 + 0.2f * static_cast<float>(i)), 360.0f + 20.0f * static_cast<float>(i)});
        frames(1);
    }
    EXPECT_FLOAT_EQ(orbit.desiredDistance, wantDistance);
    EXPECT_FLOAT_EQ(orbit.yDeg, wantPitch);
    // The absolute value is needed because a quaternion and its negative are the same rotation; a
    // value below 1 means the camera has turned.
    EXPECT_LT(std::fabs(Quat::dot(before, orbit.transform().rotation())), 0.9999f);  // it turned on
}

TEST_F(ShowroomTest, TheMouseWheelZoomsAndTheSecondaryButtonPans) {
    auto& orbit = orbitCamera();
    const float start = orbit.desiredDistance;
    // A notch changes the distance by 10 x 0.02, a fifth: 8.25 falls to 6.6, and three notches
    // back raise it by 60 % to about 10.6, still below the maximum of 20.
    Input::mouseWheel(1);
    frames(1);
    EXPECT_LT(orbit.desiredDistance, start);
    Input::mouseWheel(-3);
    frames(1);
    EXPECT_GT(orbit.desiredDistance, start);

    Input::mouseMoved({500, 300});
    Input::mouseButton(1, true);
    // The press needs a frame before the move, as that frame stores the pointer position from
    // which the drag is measured.
    frames(1);
    Input::mouseMoved({600, 300});
    frames(1);
    EXPECT_NEAR(orbit.delta.x, 100, 1e-4);
    const Vec3 offset = orbit.targetOffset;
    const Vec3 right = orbit.transform().right();
    EXPECT_NEAR(Vec3::dot(offset, right), 0.3f, 1e-3);  // 100 pixels x 0.003
    Input::mouseButton(1, false);
    // Moving on with the button up must leave the offset alone.
    Input::mouseMoved({900, 300});
    frames(1);
    EXPECT_EQ(orbit.targetOffset, offset);  // the offset lasts until the next pan
}

TEST_F(ShowroomTest, WheelsTurnOnlyFurtherThanTheirNearDistance) {
    GameObject& end = engine().createObject("End");
    end.setTag("menuendpoint");
    struct Case {
        float distance;
        bool turns;
    };
    // The limit itself counts as near: 3.8 rests and 3.81 turns.
    const Case cases[] = {{3.8f, false}, {3.81f, true}, {2.0f, false}, {20.0f, true}};
    for (const Case& c : cases) {
        GameObject& wheel = engine().createObject("Wheel");
        wheel.transform().setPosition({c.distance, 0, 0});
        auto& spin = wheel.addComponent<WHEELMOVE_MENU>();
        spin.speedx = 10;
        GameObject& fixed = engine().createObject("FixedWheel");
        fixed.transform().setPosition({0, 0, c.distance});
        fixed.addComponent<WHEELMOVE_MENUy>();
        frames(1);
        // One frame is one step. The fixed wheel's -5 degrees read back as 355.
        EXPECT_NEAR(wheel.transform().localEulerAngles().x, c.turns ? 10 : 0, 1e-3) << c.distance;
        EXPECT_NEAR(fixed.transform().localEulerAngles().y, c.turns ? 355 : 0, 1e-3) << c.distance;
        // The handle is filled even for a resting wheel, because the lookup comes before the
        // distance check.
        EXPECT_EQ(spin.menuendpointz.get(), &end);
    }
}

TEST_F(ShowroomTest, WithoutAnEndPointTheWheelsRest) {
    GameObject& wheel = engine().createObject("Wheel");
    // At 50 units the wheel would turn if there were an end point, so only the missing object
    // keeps it still.
    wheel.transform().setPosition({50, 0, 0});
    wheel.addComponent<WHEELMOVE_MENUz>().speedz = 10;
    frames(3);
    EXPECT_NEAR(wheel.transform().localEulerAngles().z, 0, 1e-4);
}

TEST_F(ShowroomTest, TheSwingReversesAtTwoSecondsAndEveryTenAfter) {
    auto& swing = engine().createObject("Sign").addComponent<RotatearrowMenu>();
    // This frame runs start, which schedules the first reversal; t counts from here.
    frames(1);
    struct Check {
        double at;
        float yaxis;
    };
    // Reversals fall at 2, 12 and 22 s. Checking 0.1 s to either side leaves six frames of room
    // for rounding in the timing.
    const Check checks[] = {{1.9, 0.05f}, {2.1, -0.05f}, {11.9, -0.05f}, {12.1, 0.05f}, {21.9, 0.05f}, {22.1, -0.05f}};
    double t = 0;
    for (const Check& c : checks) {
        while (t < c.at) {
            frames(1);
            t += kFrame;
        }
        EXPECT_FLOAT_EQ(swing.yaxis, c.yaxis) << c.at;
    }
}

TEST_F(ShowroomTest, TheTurntableSpinsAndADragSetsItsYawFromTheStoredAngle) {
    GameObject& table = engine().createObject("Table");
    auto& turn = table.addComponent<ObjectRotate>();
    turn.speed = 30;
    frames(60);  // one second, no finger
    // The tolerance of 0.6 allows for one frame more or less, which is 30 / 60 = 0.5 degrees.
    EXPECT_NEAR(table.transform().eulerAngles().y, 30, 0.6);
    // A drag of 10 pixels: x = 10 x 0.1 x -250 x 0.007 = -1.75 degrees, set directly.
    Input::pointerDown(0, {600, 300});
    // In the frame of the press the touch has not moved yet, so the table neither spins nor turns.
    frames(1);
    Input::pointerMove(0, {610, 300});
    frames(1);
    EXPECT_NEAR(turn.x, -1.75f, 1e-4);
    EXPECT_NEAR(table.transform().eulerAngles().y, 360 - 1.75f, 1e-3);
    frames(10);  // held still: nothing moves
    EXPECT_NEAR(table.transform().eulerAngles().y, 360 - 1.75f, 1e-3);
    Input::pointerUp(0, {610, 300});
    // The spin covers 30 degrees, or 30.5 if the first of the 61 frames no longer counts the
    // touch; both are within 0.6.
    frames(61);
    EXPECT_NEAR(table.transform().eulerAngles().y, 30 - 1.75f, 0.6);  // the spin goes on from the dragged yaw
    // The next drag starts from the stored x: the table jumps back by what it spun.
    Input::pointerDown(0, {600, 300});
    frames(1);
    Input::pointerMove(0, {610, 300});
    frames(1);
    // The same drag again takes x from -1.75 to -3.5, whatever the spin added in between.
    EXPECT_NEAR(table.transform().eulerAngles().y, 360 - 3.5f, 1e-3);
    turn.rotateRight();
    EXPECT_FLOAT_EQ(turn.speed, -30);
}

}  // namespace
}  // namespace tillmark
