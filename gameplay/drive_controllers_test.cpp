#include "gameplay/drive_controllers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/steering.hpp"
#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

float rotationGap(Quat a, Quat b) { return 1.0f - std::fabs(Quat::dot(a.normalized(), b.normalized())); }

TEST(DriveRules, WheelSpeedRoundsHalvesToEven) {
    struct Case {
        float in, out;
    };
    const Case rounding[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {69.5f, 70}, {70.5f, 70}, {69.4f, 69}, {-24.6f, -25}};
    for (const Case& c : rounding) EXPECT_EQ(DriveController::roundHalfEven(c.in), c.out) << c.in;
    // 6, not 2 pi: a 0.5 m wheel at 200 rpm reads 36, not 37.7.
    EXPECT_EQ(DriveController::wheelSpeed(0.5f, 200), 36);
    EXPECT_EQ(DriveController::wheelSpeed(0.5f, 389), 70);
}

TEST(DriveRules, SteerLimitNarrowsWithSpeed) {
    struct Case {
        float speed, limit;
    };
    const Case cases[] = {{0, 10}, {25, 5.5f}, {50, 1}, {80, 1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(DriveController::steerLimit(c.speed, 10, 1, 50), c.limit) << c.speed;
}

TEST(DriveRules, FrontMeshAnglesTakeTheSteerAngle) {
    Vec3 e = DriveController::steeredMeshAngles({80, 180, 180}, 5);
    EXPECT_EQ(e, (Vec3{80, -175, 180}));
}

struct Yard : ::testing::Test {
    GameHost host{{"", "", 1}};
    Engine& engine = host.engine();

    void SetUp() override { Input::reset(); }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    GameObject& spawn(const std::string& prefab, Vec3 at) {
        std::string error;
        GameObject* o = host.scenes().instantiate(engine, prefab, nullptr, error);
        EXPECT_NE(o, nullptr) << error;
        o->transform().setPosition(at);
        return *o;
    }
    void ground() { engine.createObject("Ground").addComponent<BoxCollider>().size = {400, 0.1f, 400}; }
    SteeringScriptCS& steer() {
        GameObject& s = engine.createObject("Steer");
        auto& image = s.addComponent<Image>();
        image.size = {200, 200};
        auto& w = s.addComponent<SteeringScriptCS>();
        w.UI_Element = &image;
        return w;
    }
};

TEST_F(Yard, CentreOfMassIsPlacedAtTheFirstFrame) {
    GameObject& tractor = spawn("Tractor", {0, 5, 0});
    GameObject& harvester = spawn("Harvester", {10, 5, 0});
    Vec3 autoCom = tractor.getComponent<Rigidbody>()->centerOfMass();
    frames(1);
    Vec3 t = tractor.getComponent<Rigidbody>()->centerOfMass();
    EXPECT_EQ(t, (Vec3{autoCom.x, -0.75f, 0.5f}));
    EXPECT_EQ(harvester.getComponent<Rigidbody>()->centerOfMass(), (Vec3{autoCom.x, 0.75f, 0.5f}));
}

TEST_F(Yard, SteeringFollowsTheWidgetWithinTheSpeedLimit) {
    ground();
    GameObject& tractor = spawn("Tractor", {0, 1.05f, 0});
    auto& drive = *tractor.getComponent<TractorControlFLAT>();
    frames(1);
    // Without a widget the front wheels keep their angle.
    drive.WheelFL->steerAngle = 3;
    drive.controle();
    EXPECT_EQ(drive.WheelFL->steerAngle, 3);

    SteeringScriptCS& wheel = steer();
    frames(30);
    wheel.wheelAngle = 200;  // the right stop
    wheel.wheelBeingHeld = true;
    tractor.getComponent<Rigidbody>()->setVelocity({0, 0, 0});
    drive.controle();
    EXPECT_NEAR(drive.WheelFL->steerAngle, 10, 0.01f);
    EXPECT_NEAR(drive.WheelFR->steerAngle, 10, 0.01f);
    tractor.getComponent<Rigidbody>()->setVelocity({0, 0, 50});
    drive.controle();
    EXPECT_FLOAT_EQ(drive.WheelFL->steerAngle, 1);
    wheel.wheelAngle = -100;
    tractor.getComponent<Rigidbody>()->setVelocity({0, 0, 25});
    drive.controle();
    EXPECT_FLOAT_EQ(drive.WheelFR->steerAngle, -5.5f * 0.5f);
}

TEST_F(Yard, MeshesSpinAtHalfTheWheelRateAndTakeTheSteer) {
    ground();
    GameObject& tractor = spawn("Tractor", {0, 1.05f, 0});
    auto& drive = *tractor.getComponent<TractorControlFLAT>();
    frames(1);
    Transform& mesh = drive.WheelFLtransform->transform();
    mesh.setLocalEulerAngles({80, 180, 180});
    drive.WheelFL->steerAngle = 5;
    drive.WheelFL->rpm = 0;
    engine.setTimeScale(0);  // no physics, no spin: only the steer rule acts
    frames(1);
    EXPECT_LT(rotationGap(mesh.localRotation(), Quat::euler({80, -175, 180})), 1e-6f);

    Transform& rear = drive.WheelRLtransform->transform();
    rear.setLocalRotation(Quat::identity());
    drive.WheelRL->rpm = 60;  // one turn a second: the mesh shows half of it
    drive.fixedUpdate();
    drive.WheelRL->rpm = 60;
    engine.setTimeScale(1);
    Quat before = rear.localRotation();
    drive.update();  // a frame of deltaTime, read from the engine
    float dt = static_cast<float>(Time::deltaTime());
    EXPECT_LT(rotationGap(rear.localRotation(), before * Quat::euler({dt * 60 / 120.0f * 360, 0, 0})), 1e-6f);
}

TEST_F(Yard, SpinnersFollowThePublishedDriveState) {
    GameObject& trolleyWheel = engine.createObject("Wheel");
    auto& spin = trolleyWheel.addComponent<Rotatewheel>();
    spin.yaxis = 1;
    GameObject& other = engine.createObject("Other");
    auto& trolley = other.addComponent<TROLLEYWHEEL>();
    trolley.xaxis = 2;
    Prefs::setFloat("speedcheck", 10);
    frames(3);  // no "directionZ" yet: nothing turns
    EXPECT_EQ(trolleyWheel.transform().localRotation().w, 1);
    EXPECT_EQ(other.transform().localRotation().w, 1);
    Prefs::setInt("directionZ", 0);
    frames(1);
    EXPECT_EQ(trolleyWheel.transform().localRotation().w, 1);

    Prefs::setInt("directionZ", -1);
    frames(1);
    EXPECT_LT(rotationGap(trolleyWheel.transform().localRotation(), Quat::euler({-10, 1, 0})), 1e-6f);
    EXPECT_LT(rotationGap(other.transform().localRotation(), Quat::euler({2, 0, -10})), 1e-6f);
    // Per frame, not per second: the pause does not stop it.
    engine.setTimeScale(0);
    frames(1);
    Quat twice = Quat::euler({-10, 1, 0}) * Quat::euler({-10, 1, 0});
    EXPECT_LT(rotationGap(trolleyWheel.transform().localRotation(), twice), 1e-6f);
}

TEST_F(Yard, SwingGoesToMinusRotAndBack) {
    GameObject& arm = engine.createObject("Arm");
    arm.addComponent<maxirotation>();
    struct Case {
        int frames;
        float x;  // local Euler X, read back in 0..360
    };
    const Case cases[] = {{45, 315}, {45, 270}, {90, 0}};  // 4.5 s, 9 s, 18 s at 0.1 s a frame
    for (const Case& c : cases) {
        frames(c.frames, 0.1);
        EXPECT_NEAR(wrap360(arm.transform().localEulerAngles().x + 0.001f), c.x, 0.05f) << c.frames;
    }
    EXPECT_FLOAT_EQ(maxirotation::pingPong(25, 10), 5);
}

TEST_F(Yard, DesktopKeysWorkThePedalsAndTheWheel) {
    ground();
    GameObject& tractor = spawn("Tractor", {0, 1.05f, 0});
    auto& drive = *tractor.getComponent<TractorControlFLAT>();
    SteeringScriptCS& wheel = steer();
    auto& keys = engine.createObject("Driver").addComponent<DesktopDriving>();
    keys.vehicle = &drive;
    keys.steeringWheel = &wheel;
    frames(1);
    drive.onRace();  // an on-screen pedal: untouched keys leave it alone
    frames(5);
    EXPECT_EQ(drive.RaceFactor, 1);
    Input::keyDown("s");
    frames(1);
    EXPECT_EQ(drive.RaceFactor, -1);
    Input::keyUp("s");
    Input::keyDown("up");
    frames(1);
    EXPECT_EQ(drive.RaceFactor, 1);
    Input::keyUp("up");
    Input::keyDown("left");
    frames(45);
    EXPECT_TRUE(wheel.wheelBeingHeld);
    EXPECT_NEAR(wheel.GetAngle(), -200, 0.01f);  // 300 degrees a second, up to the stop
    EXPECT_EQ(drive.RaceFactor, 0);
    Input::keyUp("left");
    frames(1);
    EXPECT_FALSE(wheel.wheelBeingHeld);
    frames(70);
    EXPECT_EQ(wheel.GetAngle(), 0);
}

}  // namespace
}  // namespace tillmark
