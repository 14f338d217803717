/*
 * Turns steering buttons, a gamepad and a cruise switch into calls on one shared steering widget
 * and writes to the throttle of the player's vehicle, and shows the controls and the hint text
 * that match the stored scheme. Steering here goes through the widget, which a control turns or
 * holds and later lets go; the record's steer is not written directly. The buttons and the gamepad
 * remember whether they were in use, so one at rest does not undo what another is doing. Cruise
 * instead rewrites the throttle every frame while it is on and no accelerator is held.
 */
#include "gameplay/driving_controls.hpp"

#include <algorithm>
#include <cmath>

#include "core/keys.hpp"
#include "gameplay/drive_controllers.hpp"
#include "gameplay/steering.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/vehicle/car_controller.hpp"

namespace tillmark {

int ControlScheme::chosen() {
    int s = Prefs::getInt(keys::controlScheme, keys::kSchemeWheel);
    return s == keys::kSchemeButtons || s == keys::kSchemeKeyboard ? s : keys::kSchemeWheel;
}

void ControlScheme::update() {
    // Applied in update, after every start: the wheel makes its touch handler in its own.
    int scheme = chosen();
    // The preference is polled every frame, so a scheme stored in mid-level shows at the next
    // update, while the switching below runs only on a change.
    if (scheme == shown_) return;
    shown_ = scheme;
    if (SteeringScriptCS* wheel = steeringWheel.get()) wheel->showPicture(scheme == keys::kSchemeWheel);
    if (GameObject* buttons = steerButtons.get()) buttons->setActive(scheme == keys::kSchemeButtons);
    for (const Handle<GameObject>& p : pedals)
        if (GameObject* pedal = p.get()) pedal->setActive(scheme != keys::kSchemeKeyboard);
}

void ControlScheme::describe(ClassBuilder<ControlScheme>& c) {
    c.field("steeringWheel", &ControlScheme::steeringWheel)
        .field("steerButtons", &ControlScheme::steerButtons)
        .field("pedals", &ControlScheme::pedals);
}

void SteerButton::onPointerDown(const PointerEvent&) { pressed = true; }

void SteerButton::onPointerUp(const PointerEvent&) {
    // Wherever the finger lifts, the wheel springs back.
    pressed = false;
    if (SteeringScriptCS* wheel = steeringWheel.get()) wheel->letGo();
}

void SteerButton::update() {
    if (!pressed) return;
    // A rate times the frame time: at 300 degrees a second and 60 frames a second each frame turns
    // the wheel 5 degrees, and a stopped clock turns it by nothing.
    if (SteeringScriptCS* wheel = steeringWheel.get())
        wheel->turnHeld(direction * turnSpeed * static_cast<float>(Time::deltaTime()));
}

// The pressed test matters: a button hidden while idle must not let go of a wheel that another
// control is holding.
void SteerButton::onDisable() {
    // Hidden under a held finger (the scheme changed): the finger's lift never comes.
    if (pressed) onPointerUp({});
}

void SteerButton::describe(ClassBuilder<SteerButton>& c) {
    c.field("steeringWheel", &SteerButton::steeringWheel)
        .field("direction", &SteerButton::direction)
        .field("turnSpeed", &SteerButton::turnSpeed)
        .field("pressed", &SteerButton::pressed);
}

float GamepadDriving::stickValue(float axis, float deadZone) {
    float a = std::fabs(axis);
    // Written as a negated test so that a NaN axis also gives 0. A dead zone of 1 or more is
    // refused because the divisor below would be zero or negative.
    if (!(a > deadZone) || deadZone >= 1) return 0;
    // Travel is measured from the edge of the dead zone, so steering starts from 0 without a jump.
    // With a zone of 0.15, an axis of 0.575 gives 0.425 / 0.85 = 0.5, and -0.575 gives -0.5.
    return std::copysign(std::min((a - deadZone) / (1 - deadZone), 1.0f), axis);
}

void GamepadDriving::update() {
    SteeringScriptCS* wheel = steeringWheel.get();
    float stick = stickValue(Input::padAxis("leftx"), deadZone);
    if (stick_.moved(stick) && wheel) {
        if (stick != 0)
            wheel->holdAt(stick);
        else
            wheel->letGo();
    }
    // Both directions together cancel to 0, which counts as letting go.
    int turn = (Input::padButton("dpright") ? 1 : 0) - (Input::padButton("dpleft") ? 1 : 0);
    if (turn != 0 && wheel) {
        wheel->turnHeld(static_cast<float>(turn) * turnSpeed * static_cast<float>(Time::deltaTime()));
        turning_ = true;
    } else if (turning_) {
        // turning_ limits this to one release after the d-pad's own turn; without it an idle d-pad
        // would let go of the wheel every frame.
        if (wheel) wheel->letGo();
        turning_ = false;
    }
    // Triggers rest a little off zero on some pads; a light touch is no pedal.
    auto trigger = [](const char* name) {
        float t = Input::padAxis(name);
        return t > 0.05f ? t : 0.0f;
    };
    // The triggers subtract: right at 0.8 and left at 0.3 leave 0.5 of throttle, and two equal
    // pulls cancel.
    float pedal = trigger("righttrigger") - trigger("lefttrigger");
    player_.get();
    if (pedal_.moved(pedal))
        if (DrivenVehicle* v = player_.drive()) v->throttle = pedal;
}

void GamepadDriving::describe(ClassBuilder<GamepadDriving>& c) {
    c.field("steeringWheel", &GamepadDriving::steeringWheel)
        .field("deadZone", &GamepadDriving::deadZone)
        .field("turnSpeed", &GamepadDriving::turnSpeed);
}

void CruiseControl::Toggle() {
    if (cruising) {
        release();
        return;
    }
    player_.get();
    // Speed and top speed belong to DriveController, so with another kind of DrivenVehicle the
    // cast gives null and cruise stays off.
    auto* drive = dynamic_cast<DriveController*>(player_.drive());
    // Nothing to hold at a standstill or backwards.
    if (!drive || drive->currentSpeed < 1) return;
    cruising = true;
    // A vehicle running at 74 with a top speed of 70 gets a target of 70.
    targetSpeed = std::min(drive->currentSpeed, drive->topSpeed);
    show();
}

bool CruiseControl::acceleratorHeld() const {
    GameObject* pedal = accelerator.get();
    // PedalButton clears pressed only when the finger lifts, so a pedal hidden under a finger
    // could still read as pressed; an inactive one is therefore ignored.
    PedalButton* onScreen = pedal && pedal->activeInHierarchy() ? pedal->getComponent<PedalButton>() : nullptr;
    return (onScreen && onScreen->pressed) || Input::getKey("up") || Input::getKey("w") ||
           Input::padAxis("righttrigger") > 0.05f;
}

void CruiseControl::release() {
    // A negative throttle is left as it is, so a brake pedal that ended cruise keeps working.
    cruising = false;
    // Lift the accelerator cruise held, not one the player holds now.
    if (DrivenVehicle* v = player_.drive(); v && v->throttle > 0 && !acceleratorHeld()) v->throttle = 0;
    show();
}

void CruiseControl::update() {
    // Toggling comes first, so cruise switched on here already sets the throttle in this frame.
    if (Input::getKeyDown(key) || Input::padButtonDown("rightshoulder")) Toggle();
    if (cruising) {
        player_.get();
        auto* drive = dynamic_cast<DriveController*>(player_.drive());
        if (!drive || drive->throttle < 0 || drive->brake || BrakeButton::heldTorque() > 0) {
            release();
        } else if (!acceleratorHeld()) {
            // Full throttle or none, with no steps between: for a target of 40, a speed of 39
            // gives 1 and a speed of 40 gives 0.
            drive->throttle = drive->currentSpeed < targetSpeed ? 1.0f : 0.0f;
        }
    }
    show();
}

void CruiseControl::show() {
    // shownState_ starts true and cruising false, so by default the first call does not return
    // here and paints the off state.
    if (shownState_ == cruising) return;
    shownState_ = cruising;
    if (Text* t = label.get()) t->text = cruising ? onText : offText;
    if (Image* i = lamp.get()) i->color = cruising ? onColour : offColour;
}

void CruiseControl::describe(ClassBuilder<CruiseControl>& c) {
    c.field("label", &CruiseControl::label)
        .field("accelerator", &CruiseControl::accelerator)
        .field("lamp", &CruiseControl::lamp)
        .field("key", &CruiseControl::key)
        .field("onText", &CruiseControl::onText)
        .field("offText", &CruiseControl::offText)
        .field("onColour", &CruiseControl::onColour)
        .field("offColour", &CruiseControl::offColour)
        .field("cruising", &CruiseControl::cruising)
        .field("targetSpeed", &CruiseControl::targetSpeed)
        .method("Toggle", &CruiseControl::Toggle);
}

void ControlsHint::start() {
    if (Prefs::getInt(keys::controlsHintShown) != 0) return;
    GameObject* p = panel.get();
    // Returning before the preference is written keeps the hint due for a later level when there
    // is no panel.
    if (!p) return;
    p->setActive(true);
    shownFor_ = 0;
    showText(Input::padConnected());
    // Seen once is enough, even when the level is left before it goes.
    Prefs::setInt(keys::controlsHintShown, 1);
}

void ControlsHint::showText(bool withPad) {
    withPad_ = withPad;
    std::size_t scheme = static_cast<std::size_t>(ControlScheme::chosen());
    // A scheme without a text of its own gives an empty first line instead of an index past the
    // end.
    std::string lines = scheme < schemeTexts.size() ? schemeTexts[scheme] : std::string();
    if (withPad) lines += "\n" + padText;
    lines += "\n" + footer;
    if (Text* t = text.get()) t->text = lines;
}

void ControlsHint::update() {
    // -1 stands both for a hint that was never shown and for one that has run out; start sets 0 to
    // set the timer going.
    if (shownFor_ < 0) return;
    // A pad plugged in or out while the hint is up changes what it lists.
    if (Input::padConnected() != withPad_) showText(!withPad_);
    // Real time: a prompt that stops the clock must not keep the hint up.
    shownFor_ += static_cast<float>(Time::unscaledDeltaTime());
    if (shownFor_ < seconds) return;
    shownFor_ = -1;
    if (GameObject* p = panel.get()) p->setActive(false);
}

void ControlsHint::describe(ClassBuilder<ControlsHint>& c) {
    c.field("panel", &ControlsHint::panel)
        .field("text", &ControlsHint::text)
        .field("schemeTexts", &ControlsHint::schemeTexts)
        .field("padText", &ControlsHint::padText)
        .field("footer", &ControlsHint::footer)
        .field("seconds", &ControlsHint::seconds);
}

TILLMARK_REGISTER(ControlScheme);
TILLMARK_REGISTER(SteerButton);
TILLMARK_REGISTER(GamepadDriving);
TILLMARK_REGISTER(CruiseControl);
TILLMARK_REGISTER(ControlsHint);

}  // namespace tillmark
