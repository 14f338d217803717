#pragma once
// The driving controls a player chooses beside the design's wheel and pedals:
// the scheme on screen, steering buttons, the gamepad, cruise and the hint
// that shows them at the first level. Every one of them writes the same
// steering widget or drive record the other controls write, passing on only
// its own changes, so whichever control was used last wins.
#include <string>
#include <vector>

#include "gameplay/player_vehicle.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace tillmark {

class SteeringScriptCS;

// Shows the chosen scheme's controls ("controlScheme"): the steering wheel,
// the steering buttons, or neither (the keyboard, where the pedals go too).
// The wheel's script stays on when its picture hides, since the buttons, the
// keys and the gamepad turn its value.
class ControlScheme : public Script {
public:
    Handle<SteeringScriptCS> steeringWheel;
    Handle<GameObject> steerButtons;
    std::vector<Handle<GameObject>> pedals;

    // The stored scheme; anything out of range reads as the wheel.
    static int chosen();
    void update() override;
    static void describe(ClassBuilder<ControlScheme>& c);

private:
    int shown_ = -1;
};

// A steering button: while a finger holds it the wheel turns `direction`
// (-1 left, 1 right) at turnSpeed degrees a second; let go, it springs back.
class SteerButton : public Script, public PointerHandler {
public:
    Handle<SteeringScriptCS> steeringWheel;
    float direction = 1;
    float turnSpeed = 300;
    bool pressed = false;

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void update() override;
    void onDisable() override;
    static void describe(ClassBuilder<SteerButton>& c);
};

// The gamepad drives the player's vehicle: the left stick sets the wheel
// where it points, the d-pad turns it like the keys, the right trigger is the
// accelerator and the left one the brake pedal.
class GamepadDriving : public Script {
public:
    Handle<SteeringScriptCS> steeringWheel;
    float deadZone = 0.15f;  // of the stick's travel, for pads that do not rest at 0
    float turnSpeed = 300;   // wheel degrees a second while the d-pad is held

    // The stick past the dead zone, stretched back to -1..1.
    static float stickValue(float axis, float deadZone);
    void update() override;
    static void describe(ClassBuilder<GamepadDriving>& c);

private:
    PlayerVehicle player_;
    ControlChange stick_, pedal_;
    bool turning_ = false;
};

// Cruise holds the accelerator at the speed the vehicle had when it was
// switched on (no more than its top speed). The brake pedal, a brake hold (the
// brake button, a task prompt) or the toggle release it; an accelerator held
// meanwhile (the pedal, Up or W, the right trigger) drives as usual and cruise
// takes over again when it lifts.
class CruiseControl : public Script {
public:
    Handle<Text> label;
    Handle<GameObject> accelerator;  // the on-screen pedal
    Handle<Image> lamp;
    std::string key = "k";
    std::string onText = "CRUISE\nON";
    std::string offText = "CRUISE\nOFF";
    Color onColour{0.2f, 0.7f, 0.25f, 1};
    Color offColour{0.35f, 0.35f, 0.35f, 0.9f};
    bool cruising = false;
    float targetSpeed = 0;

    void Toggle();
    void update() override;
    static void describe(ClassBuilder<CruiseControl>& c);

private:
    void release();
    void show();
    bool acceleratorHeld() const;
    PlayerVehicle player_;
    bool shownState_ = true;
};

// The first time a level starts, an overlay lists the chosen scheme's controls
// (and the gamepad's when one is plugged in) for `seconds` of real time. It
// takes no touches, so the level plays on under it. The settings can ask for
// it again ("controlsHintShown" back to 0).
class ControlsHint : public Script {
public:
    Handle<GameObject> panel;
    Handle<Text> text;
    std::vector<std::string> schemeTexts;  // one per scheme
    std::string padText;
    std::string footer;
    float seconds = 12;

    void start() override;
    void update() override;
    static void describe(ClassBuilder<ControlsHint>& c);

private:
    void showText(bool withPad);
    float shownFor_ = -1;  // below 0: not shown
    bool withPad_ = false;
};

}  // namespace tillmark
