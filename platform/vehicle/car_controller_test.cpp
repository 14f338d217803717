/*
 * Tests the car and the brake button on a small simulated vehicle. The fixture builds a ground box
 * and a car with one body and four wheels for each test. Tests then set the inputs and either run
 * frames of one fixed step, letting the physics act, or call fixedUpdate() directly to check a
 * single decision. Results are read from the car, its wheels, the body and the published Prefs.
 */
#include "platform/vehicle/car_controller.hpp"

#include <gtest/gtest.h>

#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

struct Package : ::testing::Test {
    // Must stay above the engine reference, since members are initialised in the order they are
    // declared.
    GameHost host{{"", "", 1, {}}};
    Engine& engine = host.engine();
    CarController* car = nullptr;
    Rigidbody* body = nullptr;

    void SetUp() override {
        engine.createObject("Ground").addComponent<BoxCollider>().size = {400, 0.1f, 400};
        GameObject& o = engine.createObject("Car");
        o.transform().setPosition({0, 1.05f, 0});
        body = &o.addComponent<Rigidbody>();
        body->mass = 400;
        o.addComponent<BoxCollider>().size = {2, 1, 3.6f};
        WheelCollider* w[4];
        // Front left, front right, rear left, rear right, the order the handles are assigned in
        // below; forward is +z.
        const Vec3 at[4] = {{-1.1f, -0.3f, 1.3f}, {1.1f, -0.3f, 1.3f}, {-1.1f, -0.3f, -1.3f}, {1.1f, -0.3f, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            GameObject& wo = engine.createObject("Wheel", &o);
            wo.transform().setLocalPosition(at[i]);
            w[i] = &wo.addComponent<WheelCollider>();
        }
        car = &o.addComponent<CarController>();
        car->wheelFL = w[0];
        car->wheelFR = w[1];
        car->wheelRL = w[2];
        car->wheelRR = w[3];
    }
    void steps(int n) {
        // Each frame lasts one fixed step, so tests can count in physics steps.
        for (int i = 0; i < n; ++i) engine.frame(Engine::kFixedStep);
    }
};

TEST_F(Package, PublishesTheLastStepsSpeedAndGearAtTheStartOfEachStep) {
    EXPECT_FALSE(Prefs::hasKey("directionZ"));
    car->throttle = 1;
    steps(60);
    float before = car->currentSpeed;
    EXPECT_GT(before, 10);
    // Only near: the speed was sampled inside the step, and the body may have changed speed since.
    EXPECT_NEAR(before, body->velocity().length() * 3.6f, 1.0f);
    steps(1);
    EXPECT_EQ(Prefs::getFloat("speedcheck"), before);  // the value from the step before
    EXPECT_NE(car->currentSpeed, before);
    EXPECT_EQ(Prefs::getInt("directionZ"), 1);

    // Throttle back: it brakes to a stop, then reverses, and says so.
    car->throttle = -1;
    // Long enough for the whole sequence: brake, drop below standstill speed, change gear and pick
    // up speed backwards.
    steps(200);
    EXPECT_LT(Vec3::dot(body->velocity(), car->transform().forward()), -1);
    EXPECT_EQ(Prefs::getInt("directionZ"), -1);
    EXPECT_GE(Prefs::getFloat("speedcheck"), 0);  // a speed, never negative
}

TEST_F(Package, TheGearTurnsOnlyBelowStandstillSpeed) {
    // Lets start() find the Rigidbody first; without it the direct fixedUpdate() calls below would
    // see zero velocity.
    steps(1);
    struct Case {
        int gear;
        float throttle;
        float along;  // m/s along the car's forward axis
        int gearAfter;
        float motor;  // on each rear wheel
        const char* what;
    };
    // The standstill comparisons are strict, so 0.4 turns the gear and 0.5 does not. Driving cases
    // expect the default 400 with the pedal's sign, and their speeds stay under the limits: 2 m/s
    // is 7.2 km/h against 20 in reverse.
    const Case cases[] = {
        {1, -1, 0.4f, -1, -400, "throttle back, all but stopped: reverse"},
        {1, -1, 0.5f, 1, 0, "throttle back at standstill speed: still rolling, so it brakes"},
        {1, -1, 3, 1, 0, "throttle back while rolling forwards brakes"},
        {1, -1, -2, -1, -400, "throttle back while already rolling backwards"},
        {-1, 1, -0.4f, 1, 400, "throttle on, all but stopped in reverse: forwards"},
        {-1, 1, -0.5f, -1, 0, "throttle on at standstill speed backwards: it brakes"},
        {-1, 1, -3, -1, 0, "throttle on while rolling backwards brakes"},
        {-1, 1, 2, 1, 400, "throttle on while already rolling forwards"},
        {-1, 0, 0, -1, 0, "no throttle keeps the gear"},
        {1, 0, -0.1f, 1, 0, "no throttle keeps the gear"},
    };
    for (const Case& c : cases) {
        // With no rotation the forward axis is +z, so the z velocity set below is exactly the
        // speed along the car.
        car->transform().setRotation(Quat::identity());
        car->gear = c.gear;
        car->throttle = c.throttle;
        body->setVelocity({0, 0, c.along});
        // Called without a frame, so no physics step can alter the chosen velocity first.
        car->fixedUpdate();
        EXPECT_EQ(car->gear, c.gearAfter) << c.what;
        EXPECT_EQ(car->wheelRL->motorTorque, c.motor) << c.what;
    }
}

TEST_F(Package, ItsInputFieldsAreTheDriveRecord) {
    // Scenes and the console write the record by the package's own names.
    const ClassInfo* info = ScriptRegistry::instance().find("CarController");
    ASSERT_NE(info, nullptr);
    std::string error;
    // -0.5 and 0.25 are exact in binary, so the float members can be compared for equality.
    ASSERT_TRUE(info->field("throttleInput")->set(*car, Value::number(-0.5), error)) << error;
    ASSERT_TRUE(info->field("steerInput")->set(*car, Value::number(0.25), error)) << error;
    ASSERT_TRUE(info->field("handbrakeInput")->set(*car, Value::boolean(true), error)) << error;
    EXPECT_EQ(car->throttle, -0.5f);
    EXPECT_EQ(car->steer, 0.25f);
    EXPECT_TRUE(car->brake);
}

TEST_F(Package, APressedBrakeButtonHoldsTheVehicle) {
    GameObject& ui = engine.createObject("BrakeButton");
    auto& button = ui.addComponent<BrakeButton>();
    button.pressed = true;
    // Full throttle shows that the hold overrides the pedal, not merely that an idle car stays
    // put.
    car->throttle = 1;
    steps(100);
    EXPECT_LT(body->velocity().length(), 0.1f);
    EXPECT_EQ(car->wheelRL->motorTorque, 0);
    // The button's 3000 is above the car's own 1500, so the larger value is the button's.
    EXPECT_EQ(car->wheelFL->brakeTorque, button.brakeTorque);
    // The finger lets go.
    button.onPointerUp({});
    // The throttle is still at 1, so release alone must let the car pull away.
    steps(50);
    EXPECT_GT(body->velocity().length(), 2.0f);
    button.onPointerDown({});
    EXPECT_GT(BrakeButton::heldTorque(), 0);
    // Destroyed while still pressed: the torque falls to 0 because the destructor takes the button
    // off the list, with no lift event.
    destroy(ui);
    steps(1);
    EXPECT_EQ(BrakeButton::heldTorque(), 0);
}

}  // namespace
}  // namespace tillmark
