/*
 * Turns pedal and steering input into wheel torques, brake torques and steer angles, and turns the
 * visible wheels to match. On-screen controls and keys write a throttle and a steer into the
 * vehicle's record, and the drive step reads that record, applies speed limits and writes to the
 * wheel colliders. A held brake button is applied after the pedal and overrides it. The trailing
 * wheel scripts never touch a collider: they read a gear and a speed from the prefs. Steering and
 * keyboard input are passed on only when they change, so several sources can share one record.
 */
#include "gameplay/drive_controllers.hpp"

#include <algorithm>
#include <cmath>

#include "core/keys.hpp"
#include "gameplay/steering.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/vehicle/car_controller.hpp"

namespace tillmark {

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
float DriveController::roundHalfEven(float v) { return std::nearbyint(v); }  // the default rounding mode

// Slides in a straight line from one limit to the other: with 10 at standstill and 1 at speed 50,
// speed 25 gives 5.5, and anything past 50 stays at 1. An atSpeed of 0 or less goes straight to
// the at-speed limit, which also avoids dividing by zero.
float DriveController::steerLimit(float speed, float atStandstill, float atSpeedLimit, float atSpeed) {
    float t = atSpeed > 0 ? std::clamp(speed / atSpeed, 0.0f, 1.0f) : 1.0f;
    return atStandstill + (atSpeedLimit - atStandstill) * t;
}

SteeringScriptCS* DriveController::steering() {
    // The found object is kept while it stays active and keeps its name.
    GameObject* o = steer_.get();
    // The null test must come first, as the other two use the pointer. While no such object is
    // found the search runs again on each call.
    if (!o || !o->activeInHierarchy() || o->name() != "Steer") {
        steer_ = findObject("Steer");
        o = steer_.get();
    }
    return o ? o->getComponent<SteeringScriptCS>() : nullptr;
}

// One drive step. The order matters: pedal torques are written first, the brake button then
// overwrites them, and steering comes last, independent of both.
void DriveController::controle() {
    WheelCollider* fl = WheelFL.get();
    WheelCollider* fr = WheelFR.get();
    WheelCollider* rl = WheelRL.get();
    WheelCollider* rr = WheelRR.get();
    // With any wheel missing nothing is written at all, so a vehicle is not driven on part of its
    // wheels.
    if (!rl || !rr || !fl || !fr) return;
    if (!body_) body_ = gameObject().getComponent<Rigidbody>();

    currentSpeed = wheelSpeed(rl->radius, rl->rpm);
    // Two speeds are in use: the rear left wheel's decides when drive is cut, and the length of
    // the body's velocity narrows the steering, alike forwards and backwards.
    float speed = body_ ? body_->velocity().length() : 0.0f;
    float limit = steerLimit(speed, lowSpeedSteerAngel, highSpeedSteerAngel, lowestSteerAtSpeed);

    // The record's brake lets the pedal go: the no-pedal brakes and no drive.
    float pedal = brake ? 0.0f : std::clamp(throttle, -1.0f, 1.0f);
    // Any pedal, forward or back, releases the rear brakes; without one they slow the vehicle by
    // decellarationSpeed.
    float braking = pedal != 0 ? 0.0f : decellarationSpeed;
    rr->brakeTorque = braking;
    rl->brakeTorque = braking;

    // Inside the two speed bounds the torque is the pedal's share: 0.5 of a MaxMotorTorque of 100
    // is 50. At or past either bound it is 0.
    float motor = currentSpeed < topSpeed && currentSpeed > -maxReverseSpeed ? pedal * MaxMotorTorque : 0.0f;
    rl->motorTorque = motor;
    rr->motorTorque = motor;

    // The package's brake button holds whichever vehicle the player drives.
    if (float hold = BrakeButton::heldTorque(); hold > 0) {
        // All four wheels are held, and the drive torque set above is taken back so the motor does
        // not pull against the brake.
        for (WheelCollider* w : {fl, fr, rl, rr}) w->brakeTorque = hold;
        rl->motorTorque = 0;
        rr->motorTorque = 0;
        holding_ = true;
    } else if (holding_) {
        // Nothing else in this step writes the front brakes, so they are let go here once after a
        // hold. The rear ones were already set afresh above.
        fl->brakeTorque = 0;
        fr->brakeTorque = 0;
        holding_ = false;
    }

    // Only the widget's moves reach the record, so another driver's steer holds
    // while the widget rests; without a widget the record keeps its last steer.
    if (SteeringScriptCS* s = steering()) {
        float turned = s->GetClampedValue();
        if (steerMoves_.moved(turned)) steer = turned;
    }
    // The steer is a share of the limit: -0.5 with a limit of 10 gives -5. The clamp keeps a
    // record outside -1 to 1 from passing the limit.
    float angle = limit * std::clamp(steer, -1.0f, 1.0f);
    fl->steerAngle = angle;
    fr->steerAngle = angle;
}

void DriveController::update() {
    float dt = static_cast<float>(Time::deltaTime());
    auto spin = [dt](const Handle<WheelCollider>& w, const Handle<GameObject>& mesh) {
        if (!w || !mesh) return;
        // Half the physical rate: the divisor is 120, not 60.
        mesh->transform().rotate({dt * w->rpm / 120.0f * 360.0f, 0, 0});
    };
    spin(WheelFL, WheelFLtransform);
    spin(WheelFR, WheelFRtransform);
    spin(WheelRL, WheelRLtransform);
    spin(WheelRR, WheelRRtransform);
    auto steer = [](const Handle<WheelCollider>& w, const Handle<GameObject>& mesh) {
        if (!w || !mesh) return;
        Transform& t = mesh->transform();
        // Runs after the spin, since it starts from the local angles the spin has just left. Only
        // the front pair steers.
        t.setLocalEulerAngles(steeredMeshAngles(t.localEulerAngles(), w->steerAngle));
    };
    steer(WheelFL, WheelFLtransform);
    steer(WheelFR, WheelFRtransform);
}

void DriveController::placeCenterOfMass(float y, float z) {
    Rigidbody* rb = gameObject().getComponent<Rigidbody>();
    // Kept for the drive step, which looks the body up itself only when this is empty.
    body_ = rb;
    if (!rb) return;
    Vec3 c = rb->centerOfMass();
    c.y = y;
    rb->setCenterOfMass(c);
    // The centre is read back before z is changed, so the second write carries the y just set; x
    // keeps its value throughout.
    c = rb->centerOfMass();
    c.z = z;
    rb->setCenterOfMass(c);
}

// This template's body is in a source file, so the classes that use it must have their describe()
// here too.
template <class T>
void DriveController::describeDrive(ClassBuilder<T>& c) {
    // Registered names need not match the members: "RaceFactor" below sets the record's throttle.
    c.field("WheelFL", &DriveController::WheelFL)
        .field("WheelFR", &DriveController::WheelFR)
        .field("WheelRL", &DriveController::WheelRL)
        .field("WheelRR", &DriveController::WheelRR)
        .field("WheelFLtransform", &DriveController::WheelFLtransform)
        .field("WheelFRtransform", &DriveController::WheelFRtransform)
        .field("WheelRLtransform", &DriveController::WheelRLtransform)
        .field("WheelRRtransform", &DriveController::WheelRRtransform)
        .field("decellarationSpeed", &DriveController::decellarationSpeed)
        .field("lowestSteerAtSpeed", &DriveController::lowestSteerAtSpeed)
        .field("lowSpeedSteerAngel", &DriveController::lowSpeedSteerAngel)
        .field("highSpeedSteerAngel", &DriveController::highSpeedSteerAngel)
        .field("MaxMotorTorque", &DriveController::MaxMotorTorque)
        .field("RaceFactor", &DriveInput::throttle)
        .field("currentSpeed", &DriveController::currentSpeed)
        .field("topSpeed", &DriveController::topSpeed)
        .field("maxReverseSpeed", &DriveController::maxReverseSpeed)
        .method("onRace", &DriveController::onRace)
        .method("onLeave", &DriveController::onLeave)
        .method("onBreak", &DriveController::onBreak)
        .method("controle", &DriveController::controle);
}

void TractorControlFLAT::start() {
    placeCenterOfMass(-0.75f, 0.5f);
    // A tractor without an AudioSource simply starts silent.
    if (auto* engineSound = gameObject().getComponent<AudioSource>()) engineSound->play();
}

void TractorControlFLAT::onTest() { SceneManager::loadScene("Level 3"); }

void TractorControlFLAT::describe(ClassBuilder<TractorControlFLAT>& c) {
    describeDrive(c);
    c.method("onTest", &TractorControlFLAT::onTest);
}

void HarvesterControlFlat::start() { placeCenterOfMass(0.75f, 0.5f); }

void HarvesterControlFlat::describe(ClassBuilder<HarvesterControlFlat>& c) { describeDrive(c); }

namespace {
// +1 or -1 from the published gear; 0 (nothing to do) for anything else.
float publishedDirection() {
    int d = Prefs::getInt(keys::directionZ);
    return d == 1 ? 1.0f : d == -1 ? -1.0f : 0.0f;
}
}  // namespace

void Rotatewheel::update() {
    float d = publishedDirection();
    if (d == 0) return;
    // The angle is per frame, not per second. Gear -1 with a speed of 4 gives -4 about x, while
    // yaxis and zaxis keep their sign in either gear; with no gear published nothing turns.
    transform().rotate({d * Prefs::getFloat(keys::speedcheck), yaxis, zaxis});
}

void Rotatewheel::describe(ClassBuilder<Rotatewheel>& c) {
    c.field("yaxis", &Rotatewheel::yaxis).field("zaxis", &Rotatewheel::zaxis);
}

void TROLLEYWHEEL::update() {
    float d = publishedDirection();
    if (d == 0) return;
    // The same scheme, but the published speed turns the wheel about z.
    transform().rotate({xaxis, yaxis, d * Prefs::getFloat(keys::speedcheck)});
}

void TROLLEYWHEEL::describe(ClassBuilder<TROLLEYWHEEL>& c) {
    c.field("xaxis", &TROLLEYWHEEL::xaxis).field("yaxis", &TROLLEYWHEEL::yaxis);
}

void maxirotation::update() {
    _tempTime += static_cast<float>(Time::deltaTime());
    float p = pingPong(_tempTime * rotSpeed, rot);
    // The angle comes from the summed time, not from the present rotation, so no error builds up.
    // Local y and z are set to 0 every frame.
    transform().setLocalEulerAngles({-p, 0, 0});
}

void maxirotation::describe(ClassBuilder<maxirotation>& c) {
    c.field("_tempTime", &maxirotation::_tempTime).field("rot", &maxirotation::rot).field("rotSpeed", &maxirotation::rotSpeed);
}

void PedalButton::onPointerDown(const PointerEvent&) {
    pressed = true;
    // Calls go through a copy, so a bound method may change the list without upsetting the loop.
    // The flag is set first, so such a method already sees the pedal down.
    std::vector<MethodBinding> calls = onPress;
    for (const MethodBinding& b : calls) b.invoke();
}

void PedalButton::onPointerUp(const PointerEvent&) {
    // Wherever the finger lifts, the pedal comes back up.
    pressed = false;
    std::vector<MethodBinding> calls = onRelease;
    for (const MethodBinding& b : calls) b.invoke();
}

void PedalButton::describe(ClassBuilder<PedalButton>& c) {
    c.field("onPress", &PedalButton::onPress).field("onRelease", &PedalButton::onRelease).field("pressed", &PedalButton::pressed);
}

void DesktopDriving::update() {
    bool forward = Input::getKey("up") || Input::getKey("w");
    bool back = Input::getKey("down") || Input::getKey("s");
    // Both keys together cancel out, the same as neither.
    float pedal = forward == back ? 0.0f : forward ? 1.0f : -1.0f;
    DrivenVehicle* v = vehicle.get();
    // Only changes reach the vehicle, so the on-screen pedals keep working.
    if (pedal_.moved(pedal) && v) v->throttle = pedal;
    bool left = Input::getKey("left") || Input::getKey("a");
    bool right = Input::getKey("right") || Input::getKey("d");
    int turn = left == right ? 0 : right ? 1 : -1;
    SteeringScriptCS* wheel = steeringWheel.get();
    if (turn != 0 && wheel) {
        // Scaled by the frame's time, so the wheel turns equally fast at any frame rate: a
        // turnSpeed of 90 gives 3 in a frame of 1/30 s.
        wheel->turnHeld(static_cast<float>(turn) * turnSpeed * static_cast<float>(Time::deltaTime()));
        turning_ = true;
    } else if (turning_) {
        // turning_ is set by the keys alone, so letGo() comes once after they lift and an idle
        // keyboard does not release a wheel the player is dragging.
        if (wheel) wheel->letGo();
        turning_ = false;
    }
    // The widget's moves go on too, for vehicles that do not read it themselves.
    if (wheel) {
        // Read after the key turn above, so that turn can reach the vehicle in the same frame.
        float turned = wheel->GetClampedValue();
        // moved() stands before the vehicle test, so it is asked each frame even while there is no
        // vehicle.
        if (wheelMoves_.moved(turned) && v) v->steer = turned;
    }
}

void DesktopDriving::describe(ClassBuilder<DesktopDriving>& c) {
    c.field("vehicle", &DesktopDriving::vehicle)
        .field("steeringWheel", &DesktopDriving::steeringWheel)
        .field("turnSpeed", &DesktopDriving::turnSpeed);
}

TILLMARK_REGISTER(TractorControlFLAT);
TILLMARK_REGISTER(HarvesterControlFlat);
TILLMARK_REGISTER(Rotatewheel);
TILLMARK_REGISTER(TROLLEYWHEEL);
TILLMARK_REGISTER(maxirotation);
TILLMARK_REGISTER(DesktopDriving);
TILLMARK_REGISTER(PedalButton);

}  // namespace tillmark
