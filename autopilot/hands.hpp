#pragma once
// The autopilot's fingers on the screen and keys, queued as the player's input
// is (platform/input), so the game takes them through the same input step as
// a mouse, a touch screen or the console's `touch` and `key`. One finger rests
// on a pedal, one holds the steering wheel, one taps buttons.
#include <optional>

#include "platform/engine/math.hpp"
#include "platform/ui/canvas.hpp"

namespace tillmark::autopilot {

enum class Pedal { None, Accelerator, Brake };

class Hands {
public:
    // Fingers 1 to 3; finger 0 is the mouse of a windowed game, left to the person.
    static constexpr int kPedalFinger = 1;
    static constexpr int kWheelFinger = 2;
    static constexpr int kTapFinger = 3;

    // A press now and the lift at the next frame (call once a frame).
    void tap(Vec2 at);
    bool tapping() const { return tapAt_.has_value(); }
    // The finger on `where`, or lifted for Pedal::None; it moves only on a change.
    void pedal(Pedal p, std::optional<Vec2> where);
    Pedal pedal() const { return pedal_; }
    // Turns the held wheel by `degrees` clockwise: the finger goes round the
    // wheel's centre by as much (the wheel follows a finger's turn about it).
    // The first call takes hold of the wheel.
    void turnWheel(const ScreenRect& wheel, float degrees);
    bool holdingWheel() const { return wheelHeld_; }
    void releaseWheel();
    void pressKey(const char* name);  // down now, up at the next frame
    void releaseAll();
    // Lifts what last frame's tap or key pressed; call at the start of each frame.
    void nextFrame();

private:
    Vec2 onWheel() const;

    std::optional<Vec2> tapAt_;
    const char* key_ = nullptr;
    Pedal pedal_ = Pedal::None;
    Vec2 pedalAt_{};
    bool wheelHeld_ = false;
    Vec2 wheelCenter_{};
    float wheelRadius_ = 0;
    float fingerAngle_ = 90;  // clockwise from the top, degrees
};

}  // namespace tillmark::autopilot
