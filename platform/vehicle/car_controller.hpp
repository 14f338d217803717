#pragma once
// The vehicle-physics package: a car controller for vehicles it drives, and the
// on-screen brake button whose pressed flag keeps vehicles braked. The car
// drives from its DriveInput (the record's brake is its handbrake); at the
// start of each of its physics steps it publishes the speed and gear of the
// step before for the wheel spinners.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace tillmark {

class BrakeButton : public Widget, public PointerHandler {
public:
    bool pressed = false;     // held by a finger, or set by a task prompt
    float brakeTorque = 3000;  // put on every wheel of a vehicle it holds

    BrakeButton();
    ~BrakeButton() override;
    void onPointerDown(const PointerEvent&) override { pressed = true; }
    void onPointerUp(const PointerEvent&) override { pressed = false; }
    // The hold torque of the pressed brake buttons of the loaded scenes (the
    // largest when several are pressed); 0 when none is.
    static float heldTorque();
    static void describe(ClassBuilder<BrakeButton>& c);
};

class CarController : public DrivenVehicle {
public:
    Handle<WheelCollider> wheelFL, wheelFR, wheelRL, wheelRR;
    Handle<GameObject> meshFL, meshFR, meshRL, meshRR;  // visible wheels that follow
    float maxMotorTorque = 400;   // per driven (rear) wheel
    float maxBrakeTorque = 1500;  // per wheel
    float maxSteerAngle = 30;
    float topSpeed = 60;          // km/h forwards
    float reverseSpeed = 20;      // km/h backwards
    float engineBraking = 0.05f;  // share of the brake torque while coasting

    float currentSpeed = 0;  // km/h, never negative
    int gear = 1;            // 1 forward, -1 reverse

    void start() override;
    void fixedUpdate() override;
    void update() override;
    static void describe(ClassBuilder<CarController>& c);

private:
    void drive(float motor, float brake);
    Handle<Rigidbody> body_;
};

}  // namespace tillmark
