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

float DriveController::roundHalfEven(float v) { return std::nearbyint(v); }  // the default rounding mode

float DriveController::steerLimit(float speed, float atStandstill, float atSpeedLimit, float atSpeed) {
    float t = atSpeed > 0 ? std::clamp(speed / atSpeed, 0.0f, 1.0f) : 1.0f;
    return atStandstill + (atSpeedLimit - atStandstill) * t;
}

SteeringScriptCS* DriveController::steering() {
    // One lookup by name a frame serves every vehicle; the found object is kept
    // while it stays active and keeps its name.
    static Handle<GameObject> found;
    static std::uint64_t lookedUp = 0;
    GameObject* o = found.get();
    if (!o || !o->activeInHierarchy() || o->name() != "Steer") {
        std::uint64_t frame = Time::frameCount();
        if (lookedUp != frame || o) {
            lookedUp = frame;
            found = findObject("Steer");
        }
        o = found.get();
    }
    return o ? o->getComponent<SteeringScriptCS>() : nullptr;
}

void DriveController::controle() {
    WheelCollider* fl = WheelFL.get();
    WheelCollider* fr = WheelFR.get();
    WheelCollider* rl = WheelRL.get();
    WheelCollider* rr = WheelRR.get();
    if (!rl || !rr || !fl || !fr) return;
    if (!body_) body_ = gameObject().getComponent<Rigidbody>();

    currentSpeed = wheelSpeed(rl->radius, rl->rpm);
    float speed = body_ ? body_->velocity().length() : 0.0f;
    float limit = steerLimit(speed, lowSpeedSteerAngel, highSpeedSteerAngel, lowestSteerAtSpeed);

    float brake = RaceFactor != 0 ? 0.0f : decellarationSpeed;
    rr->brakeTorque = brake;
    rl->brakeTorque = brake;

    float motor = currentSpeed < topSpeed && currentSpeed > -maxReverseSpeed ? RaceFactor * MaxMotorTorque : 0.0f;
    rl->motorTorque = motor;
    rr->motorTorque = motor;

    // The package's brake button holds whichever vehicle the player drives.
    if (float hold = BrakeButton::heldTorque(); hold > 0) {
        for (WheelCollider* w : {fl, fr, rl, rr}) w->brakeTorque = hold;
        rl->motorTorque = 0;
        rr->motorTorque = 0;
        holding_ = true;
    } else if (holding_) {
        fl->brakeTorque = 0;
        fr->brakeTorque = 0;
        holding_ = false;
    }

    // Without a widget the front wheels keep their last angle.
    if (SteeringScriptCS* s = steering()) {
        float angle = limit * s->GetClampedValue();
        fl->steerAngle = angle;
        fr->steerAngle = angle;
    }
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
        t.setLocalEulerAngles(steeredMeshAngles(t.localEulerAngles(), w->steerAngle));
    };
    steer(WheelFL, WheelFLtransform);
    steer(WheelFR, WheelFRtransform);
}

void DriveController::placeCenterOfMass(float y, float z) {
    Rigidbody* rb = gameObject().getComponent<Rigidbody>();
    body_ = rb;
    if (!rb) return;
    Vec3 c = rb->centerOfMass();
    c.y = y;
    rb->setCenterOfMass(c);
    c = rb->centerOfMass();
    c.z = z;
    rb->setCenterOfMass(c);
}

template <class T>
void DriveController::describeDrive(ClassBuilder<T>& c) {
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
        .field("RaceFactor", &DriveController::RaceFactor)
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
    transform().rotate({d * Prefs::getFloat(keys::speedcheck), yaxis, zaxis});
}

void Rotatewheel::describe(ClassBuilder<Rotatewheel>& c) {
    c.field("yaxis", &Rotatewheel::yaxis).field("zaxis", &Rotatewheel::zaxis);
}

void TROLLEYWHEEL::update() {
    float d = publishedDirection();
    if (d == 0) return;
    transform().rotate({xaxis, yaxis, d * Prefs::getFloat(keys::speedcheck)});
}

void TROLLEYWHEEL::describe(ClassBuilder<TROLLEYWHEEL>& c) {
    c.field("xaxis", &TROLLEYWHEEL::xaxis).field("yaxis", &TROLLEYWHEEL::yaxis);
}

float maxirotation::pingPong(float t, float length) {
    if (length <= 0) return 0;
    float r = std::fmod(t, 2 * length);
    if (r < 0) r += 2 * length;
    return length - std::fabs(r - length);
}

void maxirotation::update() {
    _tempTime += static_cast<float>(Time::deltaTime());
    float p = pingPong(_tempTime * rotSpeed, rot);
    transform().setLocalEulerAngles({-p, 0, 0});
}

void maxirotation::describe(ClassBuilder<maxirotation>& c) {
    c.field("_tempTime", &maxirotation::_tempTime).field("rot", &maxirotation::rot).field("rotSpeed", &maxirotation::rotSpeed);
}

void PedalButton::onPointerDown(const PointerEvent&) {
    pressed = true;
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
    int pedal = forward == back ? 0 : forward ? 1 : -1;
    // Only changes reach the vehicle, so the on-screen pedals keep working.
    if (pedal != pedal_) {
        pedal_ = pedal;
        if (DriveController* v = vehicle.get()) {
            if (pedal > 0) v->onRace();
            else if (pedal < 0) v->onBreak();
            else v->onLeave();
        }
        if (CarController* c = car.get()) c->throttleInput = static_cast<float>(pedal);
    }
    bool left = Input::getKey("left") || Input::getKey("a");
    bool right = Input::getKey("right") || Input::getKey("d");
    int turn = left == right ? 0 : right ? 1 : -1;
    SteeringScriptCS* wheel = steeringWheel.get();
    if (turn != 0 && wheel) {
        wheel->turnHeld(static_cast<float>(turn) * turnSpeed * static_cast<float>(Time::deltaTime()));
        turning_ = true;
    } else if (turning_) {
        if (wheel) wheel->letGo();
        turning_ = false;
    }
    if (CarController* c = car.get(); c && wheel) c->steerInput = wheel->GetClampedValue();
}

void DesktopDriving::describe(ClassBuilder<DesktopDriving>& c) {
    c.field("vehicle", &DesktopDriving::vehicle)
        .field("car", &DesktopDriving::car)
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
