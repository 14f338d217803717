#pragma once
// What a vehicle is asked to do, as one plain record. The on-screen pedals, the
// keyboard, the steering widget and any other driver write it; the vehicle
// reads it at each of its physics steps.
//
// Several controls may write one record. Each passes on only its own changes
// (see ControlChange), so the control moved last wins and a control left alone
// never holds the others down: a finger on the accelerator keeps working while
// the keys are idle, and the keys take over when one is pressed.
#include "platform/engine/engine.hpp"

namespace tillmark {

// Vehicles read values past the ends as the ends.
struct DriveInput {
    float throttle = 0;  // -1..1; below 0 drives backwards (and first slows a vehicle rolling forwards)
    float steer = 0;     // -1 full left .. 1 full right
    bool brake = false;  // brakes on and no drive, whatever the throttle says
};

// A vehicle script that drives from its record. The record is a base, not a
// member, so that each vehicle lists the record's fields under its own names.
class DrivenVehicle : public Script, public DriveInput {};

// The last value a control passed on: moved() is true when it differs.
class ControlChange {
public:
    bool moved(float now) {
        if (now == last_) return false;
        last_ = now;
        return true;
    }

private:
    float last_ = 0;  // controls rest at 0, as the record starts
};

}  // namespace tillmark
