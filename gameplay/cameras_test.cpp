/*
 * Checks the cameras by running real engine frames and reading transforms and active flags
 * afterwards. The first fixture has a bare engine with a target and a camera, and most of its
 * tests step at 1/30 s, where a rotation damping of 3 closes a tenth of the yaw gap per frame. The
 * second builds a vehicle with chase, cab and high cameras plus a field camera, then drives the
 * view switch by method call and by key. Expected numbers follow from the damping rates and the
 * reversing thresholds in the camera code.
 */
#include "gameplay/cameras.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/shared_services.hpp"
#include "gameplay/world_fixture_test.hpp"
#include "platform/input/input.hpp"

namespace tillmark {
namespace {

class ChaseCameraTest : public ::testing::Test {
protected:
    // Must stay the first member: the two references below are made from it, and members are
    // initialised in order of declaration.
    Engine engine;
    GameObject& target = engine.createObject("Target");
    GameObject& cam = engine.createObject("Camera");

    float yaw() const { return cam.transform().eulerAngles().y; }
    // Forward direction the camera looks along, against the direction to the target.
    float lookError() const {
        // Compares two unit vectors, so the result is 0 when the camera looks straight at the
        // target and 2 when it looks straight away.
        Vec3 want = (target.transform().position() - cam.transform().position()).normalized();
        return (cam.transform().forward() - want).length();
    }
};

TEST_F(ChaseCameraTest, ClosesTenPercentOfANinetyDegreeTurnPerFrameAtThirtyFps) {
    auto& follow = cam.addComponent<RMCSmoothFollow>();
    follow.target = &target;
    engine.frame(1.0 / 30);  // start, then settle behind the target facing +z
    for (int i = 0; i < 300; ++i) engine.frame(1.0 / 30);
    ASSERT_NEAR(yaw(), 0, 1e-3);
    target.transform().setEulerAngles({0, 90, 0});
    float gap = 90;
    for (int i = 0; i < 5; ++i) {
        engine.frame(1.0 / 30);
        // 3 * 1/30 = 0.1 of the gap goes each frame, so 90 leaves 81, then 72.9, and the yaw reads
        // 9, then 17.1.
        gap *= 0.9f;
        EXPECT_NEAR(yaw(), 90 - gap, 1e-2) << "frame " << i;
    }
}

TEST_F(ChaseCameraTest, TakesTheShortWayFrom10To350Degrees) {
    auto& follow = cam.addComponent<camsmoothfollow>();
    follow.target = &target;
    target.transform().setEulerAngles({0, 350, 0});
    cam.transform().setEulerAngles({0, 10, 0});
    engine.frame(1.0 / 30);
    EXPECT_NEAR(yaw(), 8, 1e-2);  // 10 - 0.1 * 20, turning through 0
    // The 18 degrees left shrink by a tenth per frame, which 200 frames bring far below the
    // tolerance.
    for (int i = 0; i < 200; ++i) engine.frame(1.0 / 30);
    EXPECT_NEAR(yaw(), 350, 1e-2);
}

TEST_F(ChaseCameraTest, AFrameOfAThirdOfASecondReachesTheWantedYaw) {
    cam.transform().setEulerAngles({0, 0, 0});
    target.transform().setEulerAngles({0, 120, 0});
    // Rotation damping 3 times 1/3 s is 1, the whole gap in one step. The step is called directly,
    // so no engine frame takes part.
    chaseCameraStep(cam.transform(), target.transform(), 10, 5, 2, 3, 1.0f / 3);
    EXPECT_NEAR(yaw(), 120, 1e-2);
}

TEST_F(ChaseCameraTest, SettlesTenMetresBehindAndFiveAboveATargetAtTheOrigin) {
    auto& follow = cam.addComponent<RMCSmoothFollow>();
    follow.target = &target;
    cam.transform().setPosition({30, 40, 50});
    // Only the height needs the many frames: its gap of 35 shrinks by 1/15 each time. Position x
    // and z are set outright on the first step.
    for (int i = 0; i < 600; ++i) engine.frame(1.0 / 30);
    Vec3 p = cam.transform().position();
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, 5, 1e-3);
    EXPECT_NEAR(p.z, -10, 1e-3);
    EXPECT_LT(lookError(), 1e-3);
}

TEST_F(ChaseCameraTest, WhilePausedItStaysAtItsYawButKeepsTheDistanceAndTheView) {
    auto& follow = cam.addComponent<RMCSmoothFollow>();
    follow.target = &target;
    for (int i = 0; i < 300; ++i) engine.frame(1.0 / 30);
    // A time scale of 0 makes deltaTime 0, so the damped parts, yaw and height, stand still, while
    // x and z are still worked out from the target's new place.
    engine.setTimeScale(0);
    target.transform().setEulerAngles({0, 90, 0});
    target.transform().setPosition({5, 0, 0});
    engine.frame(1.0 / 30);
    EXPECT_NEAR(yaw(), 0, 1e-3);
    Vec3 p = cam.transform().position();
    EXPECT_NEAR(p.x, 5, 1e-3);
    EXPECT_NEAR(p.z, -10, 1e-3);
    EXPECT_LT(lookError(), 1e-3);
}

TEST_F(ChaseCameraTest, WithoutATargetNothingMoves) {
    // All three scripts keep an empty target handle, which each must treat as nothing to do.
    cam.addComponent<RMCSmoothFollow>();
    cam.addComponent<camsmoothfollow>();
    cam.addComponent<RMCSmoothFollowGP>();
    cam.transform().setPosition({1, 2, 3});
    cam.transform().setEulerAngles({0, 45, 0});
    for (int i = 0; i < 10; ++i) engine.frame(1.0 / 30);
    EXPECT_EQ(cam.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_NEAR(yaw(), 45, 1e-3);
}

TEST_F(ChaseCameraTest, TheFixedCameraTurnsToItsTargetWithoutMoving) {
    cam.addComponent<RMCSmoothFollowGP>().target = &target;
    cam.transform().setPosition({10, 3, 0});
    target.transform().setPosition({0, 0, 20});
    engine.frame(1.0 / 30);
    engine.frame(1.0 / 30);
    EXPECT_EQ(cam.transform().position(), (Vec3{10, 3, 0}));
    EXPECT_LT(lookError(), 1e-3);
}

TEST_F(ChaseCameraTest, TheOrbitCameraCirclesByAFixedAnglePerFrameEvenWhilePaused) {
    auto& orbit = cam.addComponent<Cameramove>();
    orbit.Target = &target;
    target.transform().setPosition({2, 0, 2});
    cam.transform().setPosition({2, 4, -8});  // 10 m south of the target
    cam.transform().lookAt({2, 0, 2});
    // The turn is per frame and not scaled by time, so stopping the clock must make no difference.
    engine.setTimeScale(0);
    for (int i = 0; i < 180; ++i) engine.frame(1.0 / 30);  // 90 degrees at 0.5 a frame
    Vec3 p = cam.transform().position();
    // A positive turn about +y takes -z towards -x.
    EXPECT_NEAR(p.x, 2 - 10, 1e-2);
    // A turn about the vertical axis leaves the height alone: the arm (0, 4, -10) becomes (-10, 4,
    // 0).
    EXPECT_NEAR(p.y, 4, 1e-4);
    EXPECT_NEAR(p.z, 2, 1e-2);
    EXPECT_LT(lookError(), 1e-3);
}


// The player's vehicle with its three cameras, and a level with a field camera.
struct Views : WorldFixture {
    GameObject& vehicle = at("Tractor", {0, 1, 0}, "Player");
    Rigidbody& body = vehicle.addComponent<Rigidbody>();
    GameObject& pivot = host.engine().createObject("ChaseTarget", &vehicle);
    GameObject& chase = at("ChaseCamera", {0, 5, -10});
    GameObject& cab = host.engine().createObject("CabCamera", &vehicle);
    GameObject& high = host.engine().createObject("HighCamera", &vehicle);
    GameObject& fieldView = at("FieldView", {0, 60, 0});
    VehicleViews& own = vehicle.addComponent<VehicleViews>();
    GameObject& label = at("Label", {});

    Views() {
        vehicle.addComponent<BoxCollider>();
        // Without gravity no fall adds to the velocity a test sets.
        body.useGravity = false;
        own.chase = &chase;
        own.cab = &cab;
        own.high = &high;
        own.pivot = &pivot;
        // The fixture starts with the chase camera alone lit, so any other view seen later was lit
        // by the switch.
        cab.setActive(false);
        high.setActive(false);
        fieldView.setActive(false);
        label.addComponent<Text>();
    }
    ViewSwitch& viewSwitch() {
        auto& s = at("Cameras", {}).addComponent<ViewSwitch>();
        // Level 1 has a field camera and level 2 an empty entry, which leads to the vehicle's high
        // camera.
        s.fieldViews = {&fieldView, nullptr};
        s.label = label.getComponent<Text>();
        return s;
    }
    // Joins the names of all lit cameras, so two lit together read as "CabCamera+HighCamera" and
    // fail a comparison with a single name.
    std::string shown() {
        std::string s;
        for (GameObject* c : {&chase, &cab, &high, &fieldView})
            if (c->activeSelf()) s += (s.empty() ? "" : "+") + c->name();
        return s;
    }
    // One frame sees the key go down and the next sees it up, so a later press of the same key
    // counts as new.
    void press(const char* key) {
        Input::keyDown(key);
        frames(1);
        Input::keyUp(key);
        frames(1);
    }
};

TEST_F(Views, TheCameraButtonAndTheCKeyGoRoundTheViewsAndTheChoiceOutlivesTheScene) {
    // Set before the first frame, since the switch reads the level number when it shows a view.
    GuiManagers::lvlNumber = 1;
    ViewSwitch& s = viewSwitch();
    frames(1);
    EXPECT_EQ(shown(), "ChaseCamera");
    EXPECT_EQ(label.getComponent<Text>()->text, "View: Chase");
    s.Next();
    // No frame is needed in between, because Next() sets the cameras itself.
    EXPECT_EQ(shown(), "CabCamera");
    press("c");
    EXPECT_EQ(shown(), "FieldView");
    EXPECT_EQ(label.getComponent<Text>()->text, "View: Field");
    // The next scene's switch starts from the same choice.
    destroy(s.gameObject());
    frames(1);
    // Puts the cameras back as a fresh scene would have them, so the field view below can come
    // only from the new switch reading the kept choice.
    chase.setActive(true);
    fieldView.setActive(false);
    viewSwitch();
    frames(1);
    EXPECT_EQ(shown(), "FieldView");
    press("c");
    EXPECT_EQ(shown(), "ChaseCamera");
}

TEST_F(Views, ALevelWithoutAFieldCameraLooksFromHighAboveTheVehicle) {
    GuiManagers::lvlNumber = 2;
    ViewSwitch& s = viewSwitch();
    frames(1);
    // Two steps, Chase to Cab to Field.
    s.Next();
    s.Next();
    EXPECT_EQ(label.getComponent<Text>()->text, "View: Field");
    EXPECT_EQ(shown(), "HighCamera");
}

TEST_F(Views, TheChaseViewTurnsRoundWhileTheVehicleBacks) {
    // Gives start() its turn to find the Rigidbody before any speed is tested.
    frames(2);
    auto pivotYaw = [&] { return pivot.transform().localEulerAngles().y; };
    body.setVelocity({0, 0, -0.5f});  // creeping back: not yet
    frames(1);
    EXPECT_FALSE(own.reversing);
    body.setVelocity({0, 0, -3});
    frames(1);
    EXPECT_TRUE(own.reversing);
    EXPECT_NEAR(pivotYaw(), 180, 1e-3);
    // 0.3 lies below half of reverseSpeed, 0.5, so the flag must hold; the 2 further down is past
    // it.
    body.setVelocity({0, 0, 0.3f});  // stopping and rolling on a little keeps it
    frames(1);
    EXPECT_TRUE(own.reversing);
    body.setVelocity({0, 0, 2});
    frames(1);
    EXPECT_FALSE(own.reversing);
    EXPECT_NEAR(pivotYaw(), 0, 1e-3);
}

}  // namespace
}  // namespace tillmark
