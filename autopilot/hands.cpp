#include "autopilot/hands.hpp"

#include <algorithm>
#include <cmath>

#include "autopilot/geometry.hpp"
#include "platform/input/input.hpp"

namespace tillmark::autopilot {

namespace {
constexpr float kLargestMove = 40;  // degrees of one drag step
}

void Hands::nextFrame() {
    if (tapAt_) {
        Input::pointerUp(kTapFinger, *tapAt_);
        tapAt_.reset();
    }
    if (key_) {
        Input::keyUp(key_);
        key_ = nullptr;
    }
}

void Hands::tap(Vec2 at) {
    if (tapAt_) return;
    Input::pointerDown(kTapFinger, at);
    tapAt_ = at;
}

void Hands::pedal(Pedal p, std::optional<Vec2> where) {
    if (p == pedal_) return;
    if (pedal_ != Pedal::None) Input::pointerUp(kPedalFinger, pedalAt_);
    pedal_ = Pedal::None;
    if (p == Pedal::None || !where) return;
    Input::pointerDown(kPedalFinger, *where);
    pedalAt_ = *where;
    pedal_ = p;
}

Vec2 Hands::onWheel() const {
    float a = fingerAngle_ * kDeg2Rad;
    return {wheelCenter_.x + wheelRadius_ * std::sin(a), wheelCenter_.y + wheelRadius_ * std::cos(a)};
}

void Hands::turnWheel(const ScreenRect& wheel, float degrees) {
    // The finger keeps to the wheel's right half, where its turn about the
    // centre is exactly the wheel's; at the edge of it the hand lets go and
    // takes hold again further round, in the same frame, so the wheel stays held.
    constexpr float kLow = 10, kHigh = 170;
    if (!wheelHeld_) {
        wheelCenter_ = wheel.center();
        // Well outside the wheel's still middle, well inside its picture.
        wheelRadius_ = 0.35f * std::min(wheel.size().x, wheel.size().y);
        fingerAngle_ = 90;
        Input::pointerDown(kWheelFinger, onWheel());
        wheelHeld_ = true;
    }
    while (std::fabs(degrees) > 1e-3f) {
        float room = degrees > 0 ? kHigh - fingerAngle_ : fingerAngle_ - kLow;
        if (room < 1e-3f) {
            Input::pointerUp(kWheelFinger, onWheel());
            fingerAngle_ = degrees > 0 ? kLow : kHigh;
            Input::pointerDown(kWheelFinger, onWheel());
            continue;
        }
        float step = std::min({std::fabs(degrees), room, kLargestMove});
        step = degrees > 0 ? step : -step;
        fingerAngle_ += step;
        degrees -= step;
        Input::pointerMove(kWheelFinger, onWheel());
    }
}

void Hands::releaseWheel() {
    if (!wheelHeld_) return;
    Input::pointerUp(kWheelFinger, onWheel());
    wheelHeld_ = false;
}

void Hands::pressKey(const char* name) {
    if (key_) return;
    Input::keyDown(name);
    key_ = name;
}

void Hands::releaseAll() {
    pedal(Pedal::None, std::nullopt);
    releaseWheel();
    nextFrame();
}

}  // namespace tillmark::autopilot
