#include "gameplay/drive_controllers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/steering.hpp"
#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/vehicle/car_controller.hpp"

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

// A run of the game with the vehicle prefabs, some ground and a steering widget.
struct YardWorld {
    GameHost host{{"", "", 1, {}}};
    Engine& engine = host.engine();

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

struct Yard : ::testing::Test, YardWorld {
    void SetUp() override { Input::reset(); }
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

TEST_F(Yard, PedalsAndTheRecordsBrakeSetTheRearTorques) {
    ground();
    GameObject& tractor = spawn("Tractor", {0, 1.05f, 0});
    auto& drive = *tractor.getComponent<TractorControlFLAT>();  // 400 torque, 200 brake in the prefab
    frames(1);
    struct Case {
        float throttle;
        bool brake;
        float rpm;    // of the 0.5 m rear-left wheel: the speed is 0.18 x rpm
        float speed;  // currentSpeed that gives
        float motor, braking;
        const char* what;
    };
    const Case cases[] = {
        {0, false, 0, 0, 0, 200, "no pedal: the rear brakes, no drive"},
        {1, false, 383.3f, 69, 400, 0, "accelerator below the top speed"},
        {1, false, 388.9f, 70, 0, 0, "accelerator at the top speed: it coasts"},
        {-1, false, 166.7f, 30, -400, 0, "brake pedal while rolling forwards: negative drive"},
        {-1, false, -133.3f, -24, -400, 0, "brake pedal backwards inside the reverse limit"},
        {-1, false, -138.9f, -25, 0, 0, "brake pedal at the reverse limit"},
        {0.5f, false, 55.6f, 10, 200, 0, "part throttle, part torque"},
        {-3, false, 55.6f, 10, -400, 0, "past full throttle is full throttle"},
        {1, true, 55.6f, 10, 0, 200, "the record's brake overrides the accelerator"},
        {-1, true, -55.6f, -10, 0, 200, "and the brake pedal"},
    };
    for (const Case& c : cases) {
        drive.throttle = c.throttle;
        drive.brake = c.brake;
        drive.WheelRL->radius = 0.5f;
        drive.WheelRL->rpm = c.rpm;
        drive.controle();
        EXPECT_EQ(drive.currentSpeed, c.speed) << c.what;
        for (WheelCollider* w : {drive.WheelRL.get(), drive.WheelRR.get()}) {
            EXPECT_EQ(w->motorTorque, c.motor) << c.what;
            EXPECT_EQ(w->brakeTorque, c.braking) << c.what;
        }
    }
}

TEST_F(Yard, SteeringFollowsTheWidgetWithinTheSpeedLimit) {
    ground();
    GameObject& tractor = spawn("Tractor", {0, 1.05f, 0});
    auto& drive = *tractor.getComponent<TractorControlFLAT>();
    Rigidbody& body = *tractor.getComponent<Rigidbody>();
    frames(1);
    // Without a widget the record's steer turns the front wheels, up to the limit.
    body.setVelocity({0, 0, 0});
    drive.steer = 0.3f;
    drive.controle();
    EXPECT_NEAR(drive.WheelFL->steerAngle, 3, 0.01f);
    drive.steer = 4;
    drive.controle();
    EXPECT_NEAR(drive.WheelFL->steerAngle, 10, 0.01f);

    SteeringScriptCS& wheel = steer();
    frames(30);
    wheel.wheelAngle = 200;  // the right stop
    wheel.wheelBeingHeld = true;
    body.setVelocity({0, 0, 0});
    drive.controle();
    EXPECT_NEAR(drive.WheelFL->steerAngle, 10, 0.01f);
    EXPECT_NEAR(drive.WheelFR->steerAngle, 10, 0.01f);
    body.setVelocity({0, 0, 50});
    drive.controle();
    EXPECT_FLOAT_EQ(drive.WheelFL->steerAngle, 1);
    wheel.wheelAngle = -100;
    body.setVelocity({0, 0, 25});
    drive.controle();
    EXPECT_FLOAT_EQ(drive.WheelFR->steerAngle, -5.5f * 0.5f);

    // The widget goes: the front wheels keep its last steer.
    destroy(wheel.gameObject());
    frames(1);
    body.setVelocity({0, 0, 25});
    drive.controle();
    EXPECT_FLOAT_EQ(drive.WheelFR->steerAngle, -5.5f * 0.5f);
}

TEST_F(Yard, TheWidgetPassesOnOnlyItsMoves) {
    ground();
    GameObject& tractor = spawn("Tractor", {0, 1.05f, 0});
    auto& drive = *tractor.getComponent<TractorControlFLAT>();
    SteeringScriptCS& wheel = steer();
    frames(10);
    // Another driver steers while the widget rests: its steer holds.
    drive.steer = -0.4f;
    frames(10);
    EXPECT_FLOAT_EQ(drive.steer, -0.4f);
    EXPECT_LT(drive.WheelFL->steerAngle, -3);
    // A finger turns the widget: the move wins.
    wheel.wheelBeingHeld = true;
    wheel.wheelAngle = 100;
    frames(2);
    EXPECT_FLOAT_EQ(drive.steer, 0.5f);
    EXPECT_GT(drive.WheelFL->steerAngle, 4);
    // Let go, the front wheels follow the widget back to the centre.
    wheel.letGo();
    frames(20);
    EXPECT_GT(drive.steer, 0);
    EXPECT_LT(drive.steer, 0.5f);
    frames(20);
    EXPECT_EQ(drive.steer, 0);
    EXPECT_EQ(drive.WheelFL->steerAngle, 0);
}

TEST(SteerLookup, EnginesOneAfterAnotherShareNothing) {
    // Two runs, one physics step a frame, counting the same frame numbers. The
    // first drives a tractor without a widget for five frames. The second makes
    // its tractor, and a widget at the right stop, only before its fifth frame:
    // its first search falls on the frame number of the first run's last one.
    auto frontWheelsAfterFiveFrames = [](bool widgetLate) {
        YardWorld yard;
        yard.ground();
        int before = widgetLate ? 4 : 0;
        yard.frames(before, Engine::kFixedStep);
        GameObject& tractor = yard.spawn("Tractor", {0, 1.05f, 0});
        if (widgetLate) {
            SteeringScriptCS& wheel = yard.steer();
            wheel.wheelAngle = 200;
            wheel.wheelBeingHeld = true;
        }
        yard.frames(5 - before, Engine::kFixedStep);
        return tractor.getComponent<TractorControlFLAT>()->WheelFL->steerAngle;
    };
    EXPECT_EQ(frontWheelsAfterFiveFrames(false), 0);
    EXPECT_NEAR(frontWheelsAfterFiveFrames(true), 10, 0.1f);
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
}

TEST_F(Yard, DesktopKeysWriteTheRecordOfEitherKindOfVehicle) {
    ground();
    GameObject& tractor = spawn("Tractor", {0, 1.05f, 0});
    auto& packageCar = engine.createObject("Car").addComponent<CarController>();
    SteeringScriptCS& wheel = steer();
    for (DrivenVehicle* v : {static_cast<DrivenVehicle*>(tractor.getComponent<TractorControlFLAT>()),
                             static_cast<DrivenVehicle*>(&packageCar)}) {
        const std::string kind = ScriptRegistry::instance().nameOf(*v);
        GameObject& driver = engine.createObject("Driver");
        auto& keys = driver.addComponent<DesktopDriving>();
        keys.vehicle = v;
        keys.steeringWheel = &wheel;
        frames(1);
        v->throttle = 1;  // an on-screen pedal: untouched keys leave it alone
        frames(5);
        EXPECT_EQ(v->throttle, 1) << kind;
        Input::keyDown("s");
        frames(1);
        EXPECT_EQ(v->throttle, -1) << kind;
        Input::keyUp("s");
        Input::keyDown("up");
        frames(1);
        EXPECT_EQ(v->throttle, 1) << kind;
        Input::keyUp("up");
        Input::keyDown("left");
        frames(45);
        EXPECT_TRUE(wheel.wheelBeingHeld);
        EXPECT_NEAR(wheel.GetAngle(), -200, 0.01f) << kind;  // 300 degrees a second, up to the stop
        EXPECT_FLOAT_EQ(v->steer, -1) << kind;
        EXPECT_EQ(v->throttle, 0) << kind;
        Input::keyUp("left");
        frames(1);
        EXPECT_FALSE(wheel.wheelBeingHeld);
        frames(70);
        EXPECT_EQ(wheel.GetAngle(), 0);
        EXPECT_EQ(v->steer, 0) << kind;
        destroy(driver);
        frames(1);
    }
}

}  // namespace
}  // namespace tillmark
