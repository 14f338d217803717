/*
 * Turns a DriveInput into wheel torques, steering and a gear at each physics step, and keeps the
 * list of brake buttons that can hold vehicles still. fixedUpdate publishes the previous values,
 * measures the speed, picks the gear, and then takes one of four branches: hold, coast, drive, or
 * brake against the motion. update places the visible wheels separately. The button list lives in
 * the current engine's state, so a pressed button acts on each CarController that steps there.
 */
#include "platform/vehicle/car_controller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

namespace {
// Every brake button of the run, shown or not: a prompt may hold a hidden one.
struct BrakeButtons {
    // Raw pointers: the destructor must take a button out, or heldTorque() would read a dead
    // object.
    std::vector<BrakeButton*> list;
};
std::vector<BrakeButton*>& brakeButtons() { return Engine::current().state<BrakeButtons>().list; }

constexpr float kMsToKmh = 3.6f;
constexpr float kStandstill = 0.5f;  // m/s below which the gear may change
}  // namespace

// A button made outside any run (a bare one in a test) belongs to none.
BrakeButton::BrakeButton() {
    if (Engine::exists()) brakeButtons().push_back(this);
}
BrakeButton::~BrakeButton() {
    if (Engine::exists()) std::erase(brakeButtons(), this);
}

float BrakeButton::heldTorque() {
    // A pressed button counts as at least 1, so one with a brakeTorque of 0 still differs from no
    // button pressed.
    float t = 0;
    for (BrakeButton* b : brakeButtons())
        if (b->pressed) t = std::max(t, std::max(b->brakeTorque, 1.0f));
    return t;
}

void BrakeButton::describe(ClassBuilder<BrakeButton>& c) {
    describeRect(c);
    c.field("pressed", &BrakeButton::pressed).field("brakeTorque", &BrakeButton::brakeTorque);
}

void CarController::start() { body_ = gameObject().getComponent<Rigidbody>(); }

void CarController::drive(float motor, float brake) {
    // Only the rear wheels are driven but all four brake. Both torques are rewritten on each call,
    // so none lingers from an earlier branch.
    for (auto* w : {wheelRL.get(), wheelRR.get()})
        if (w) w->motorTorque = motor;
    for (auto* w : {wheelFL.get(), wheelFR.get(), wheelRL.get(), wheelRR.get()})
        if (w) w->brakeTorque = brake;
}

void CarController::fixedUpdate() {
    // Published first, before this step's speed is known.
    Prefs::setFloat("speedcheck", currentSpeed);
    Prefs::setInt("directionZ", gear);

    Rigidbody* rb = body_.get();
    Vec3 v = rb ? rb->velocity() : Vec3{};
    currentSpeed = v.length() * kMsToKmh;
    // Signed speed along the car in m/s, unlike currentSpeed, which has no direction and includes
    // sideways and vertical motion.
    float along = Vec3::dot(v, transform().forward());
    float pedal = std::clamp(throttle, -1.0f, 1.0f);
    // With the throttle back, 0.4 m/s forwards selects reverse, while 0.5 keeps the gear and leads
    // to the braking branch. A car already rolling backwards passes at any speed.
    if (pedal < 0 && along < kStandstill) gear = -1;
    if (pedal > 0 && along > -kStandstill) gear = 1;

    // The larger torque wins: with the defaults, a button's 3000 beats the car's 1500, and the
    // handbrake alone gives 1500.
    if (float hold = BrakeButton::heldTorque(); hold > 0 || brake) {
        drive(0, std::max(hold, maxBrakeTorque));
    } else if (pedal == 0) {
        drive(0, maxBrakeTorque * engineBraking);
    } else if ((pedal > 0) == (gear > 0)) {
        float limit = gear > 0 ? topSpeed : reverseSpeed;
        // The pedal keeps its sign, so -0.5 in reverse gives -200 at the default 400. At the limit
        // the motor cuts out without braking.
        drive(currentSpeed < limit ? pedal * maxMotorTorque : 0, 0);
    } else {
        // Pushing against the motion brakes until the vehicle stands.
        drive(0, std::fabs(pedal) * maxBrakeTorque);
    }
    float angle = std::clamp(steer, -1.0f, 1.0f) * maxSteerAngle;
    for (auto* w : {wheelFL.get(), wheelFR.get()})
        if (w) w->steerAngle = angle;
}

void CarController::update() {
    // A wheel or mesh that is not set is skipped, so a car may lack visible wheels.
    auto follow = [](const Handle<WheelCollider>& w, const Handle<GameObject>& mesh) {
        if (!w || !mesh) return;
        Vec3 p;
        Quat q;
        w->getWorldPose(p, q);
        mesh->transform().setPosition(p);
        mesh->transform().setRotation(q);
    };
    follow(wheelFL, meshFL);
    follow(wheelFR, meshFR);
    follow(wheelRL, meshRL);
    follow(wheelRR, meshRR);
}

void CarController::describe(ClassBuilder<CarController>& c) {
    c.field("wheelFL", &CarController::wheelFL)
        .field("wheelFR", &CarController::wheelFR)
        .field("wheelRL", &CarController::wheelRL)
        .field("wheelRR", &CarController::wheelRR)
        .field("meshFL", &CarController::meshFL)
        .field("meshFR", &CarController::meshFR)
        .field("meshRL", &CarController::meshRL)
        .field("meshRR", &CarController::meshRR)
        .field("maxMotorTorque", &CarController::maxMotorTorque)
        .field("maxBrakeTorque", &CarController::maxBrakeTorque)
        .field("maxSteerAngle", &CarController::maxSteerAngle)
        .field("topSpeed", &CarController::topSpeed)
        .field("reverseSpeed", &CarController::reverseSpeed)
        .field("engineBraking", &CarController::engineBraking)
        .field("throttleInput", &DriveInput::throttle)
        .field("steerInput", &DriveInput::steer)
        .field("handbrakeInput", &DriveInput::brake)
        .field("currentSpeed", &CarController::currentSpeed)
        .field("gear", &CarController::gear);
}

TILLMARK_REGISTER(BrakeButton);
TILLMARK_REGISTER(CarController);

}  // namespace tillmark
