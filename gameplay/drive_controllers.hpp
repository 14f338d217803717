#pragma once
// The game's own drive controllers for tractor-style vehicles (pedals and the
// steering widget turned into wheel torques and steer angles every physics
// step), the wheel spinners that follow the vehicle-physics package's published
// speed, a swinging part, and the keyboard driver for desktops.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class SteeringScriptCS;

// The core both drive controllers share; each differs only at its first frame.
class DriveController : public Script {
public:
    Handle<WheelCollider> WheelFL, WheelFR, WheelRL, WheelRR;
    Handle<GameObject> WheelFLtransform, WheelFRtransform, WheelRLtransform, WheelRRtransform;
    float decellarationSpeed = 5;
    float lowestSteerAtSpeed = 50;
    float lowSpeedSteerAngel = 10;
    float highSpeedSteerAngel = 1;
    float MaxMotorTorque = 20;
    float RaceFactor = 0;
    float currentSpeed = 0;
    float topSpeed = 70;
    float maxReverseSpeed = 25;

    void onRace() { RaceFactor = 1; }
    void onLeave() { RaceFactor = 0; }
    void onBreak() { RaceFactor = -1; }
    void controle();

    void fixedUpdate() override { controle(); }
    void update() override;

    // radius x 6 x rpm x 60 / 1000 (6, not 2 pi), to the nearest whole number.
    static float wheelSpeed(float radius, float rpm) { return roundHalfEven(radius * 6.0f * rpm * 60.0f / 1000.0f); }
    static float roundHalfEven(float v);
    // From the standstill limit down to the high-speed one as speed reaches `atSpeed`.
    static float steerLimit(float speed, float atStandstill, float atSpeedLimit, float atSpeed);
    // A front mesh's local Euler angles turned to a steer angle: (x, s - z, z).
    static Vec3 steeredMeshAngles(Vec3 euler, float steer) { return {euler.x, steer - euler.z, euler.z}; }

    template <class T>
    static void describeDrive(ClassBuilder<T>& c);

protected:
    void placeCenterOfMass(float y, float z);

private:
    static SteeringScriptCS* steering();
    Handle<Rigidbody> body_;
    bool holding_ = false;  // the brake button held us at the last step
};

class TractorControlFLAT : public DriveController {
public:
    void start() override;
    void onTest();
    static void describe(ClassBuilder<TractorControlFLAT>& c);
};

class HarvesterControlFlat : public DriveController {
public:
    void start() override;
    static void describe(ClassBuilder<HarvesterControlFlat>& c);
};

// Wheels of a package-driven vehicle that are not physics wheels: turned every
// frame by the published "speedcheck" in the published "directionZ".
class Rotatewheel : public Script {
public:
    float yaxis = 0;
    float zaxis = 0;
    void update() override;
    static void describe(ClassBuilder<Rotatewheel>& c);
};

class TROLLEYWHEEL : public Script {
public:
    float xaxis = 0;
    float yaxis = 0;
    void update() override;
    static void describe(ClassBuilder<TROLLEYWHEEL>& c);
};

// Swings its object between 0 and -rot degrees about X, rotSpeed degrees a second.
class maxirotation : public Script {
public:
    float _tempTime = 0;
    float rot = 90;
    float rotSpeed = 10;
    void update() override;
    static float pingPong(float t, float length);
    static void describe(ClassBuilder<maxirotation>& c);
};

// A pedal of the driving screen: its bindings run when a finger presses it and
// when the finger lifts (the accelerator: onRace then onLeave).
class PedalButton : public Script, public PointerHandler {
public:
    std::vector<MethodBinding> onPress;
    std::vector<MethodBinding> onRelease;
    bool pressed = false;
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    static void describe(ClassBuilder<PedalButton>& c);
};

class CarController;

// Arrow keys or WASD: up/W the accelerator, down/S the brake pedal, left/right
// and A/D turn the steering widget as a held finger would.
class DesktopDriving : public Script {
public:
    Handle<DriveController> vehicle;  // pedal operations go here
    Handle<CarController> car;        // or into a package vehicle's input record
    Handle<SteeringScriptCS> steeringWheel;
    float turnSpeed = 300;  // widget degrees a second while a turn key is held

    void update() override;
    static void describe(ClassBuilder<DesktopDriving>& c);

private:
    int pedal_ = 0;
    bool turning_ = false;
};

}  // namespace tillmark
