#pragma once
// The game's own drive controllers for tractor-style vehicles (the drive input
// record turned into wheel torques and steer angles every physics step), the
// wheel spinners that follow the vehicle-physics package's published speed, a
// swinging part, the pedals of the driving screen and the keyboard driver.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace tillmark {

class SteeringScriptCS;

// The core both drive controllers share; each differs only at its first frame.
// The record's throttle is the pedal state RaceFactor: 1 accelerator, 0 no
// pedal, -1 the brake pedal (which drives backwards). The steering widget named
// "Steer" passes its moves on to the record's steer.
class DriveController : public DrivenVehicle {
public:
    Handle<WheelCollider> WheelFL, WheelFR, WheelRL, WheelRR;
    Handle<GameObject> WheelFLtransform, WheelFRtransform, WheelRLtransform, WheelRRtransform;
    float decellarationSpeed = 5;
    float lowestSteerAtSpeed = 50;
    float lowSpeedSteerAngel = 10;
    float highSpeedSteerAngel = 1;
    float MaxMotorTorque = 20;
    float currentSpeed = 0;
    float topSpeed = 70;
    float maxReverseSpeed = 25;

    void onRace() { throttle = 1; }
    void onLeave() { throttle = 0; }
    void onBreak() { throttle = -1; }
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
    SteeringScriptCS* steering();
    Handle<Rigidbody> body_;
    bool holding_ = false;  // the brake button held us at the last step
    Handle<GameObject> steer_;  // the "Steer" object last found
    ControlChange steerMoves_;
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

// Arrow keys or WASD: up/W the accelerator, down/S the brake pedal, left/right
// and A/D turn the steering widget as a held finger would. The pedal keys and
// the widget's moves go into the vehicle's record, a drive controller's or a
// package car's alike.
class DesktopDriving : public Script {
public:
    Handle<DrivenVehicle> vehicle;
    Handle<SteeringScriptCS> steeringWheel;
    float turnSpeed = 300;  // widget degrees a second while a turn key is held

    void update() override;
    static void describe(ClassBuilder<DesktopDriving>& c);

private:
    ControlChange pedal_;
    ControlChange wheelMoves_;
    bool turning_ = false;
};

}  // namespace tillmark
