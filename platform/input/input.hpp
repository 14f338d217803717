#pragma once
// Touches, keys and the mouse, as scripts read them. Backends (the SDL window,
// the automation console) queue raw events; at the input step of each frame
// the queue is applied, so every script in a frame sees the same state.
// Positions are screen pixels, origin bottom-left, y up.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"

namespace tillmark {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{};
    Vec2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerAction { Down, Move, Up };

// One pointer change applied this frame, in arrival order (the UI reads these).
struct PointerChange {
    int fingerId;
    PointerAction action;
    Vec2 position;
    Vec2 delta;
};

// One event as a backend queued it, before the input step applies it.
struct InputEvent {
    enum Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Mouse, MouseMove, Wheel, Text,
                PadConnect, PadAxis, PadButton } kind;
    int id = 0;         // finger, or mouse button
    Vec2 position{};
    std::string key;    // key name, typed text, or a gamepad's axis or button
    bool down = false;  // mouse or gamepad button; a gamepad connected
    float notches = 0;  // wheel notches, or a gamepad axis's value
};

// The gamepad's controls by SDL's game-controller names: axes "leftx",
// "lefty", "rightx", "righty" (-1..1, right and down positive),
// "lefttrigger", "righttrigger" (0..1); buttons "a", "b", "x", "y", "back",
// "guide", "start", "leftstick", "rightstick", "leftshoulder",
// "rightshoulder", "dpup", "dpdown", "dpleft", "dpright". Several pads act as
// one; when the last goes, its axes rest and its buttons are let go.
namespace Pad {
bool isAxis(std::string_view name);
bool isButton(std::string_view name);
}  // namespace Pad

namespace Input {
// --- read by scripts
int touchCount();
Touch getTouch(int index);  // precondition: index < touchCount()
bool getKey(std::string_view name);      // held
bool getKeyDown(std::string_view name);  // went down this frame
bool getKeyUp(std::string_view name);    // went up this frame
bool getMouseButton(int button);         // 0 primary, 1 secondary
bool getMouseButtonDown(int button);
Vec2 mousePosition();
// Mouse-wheel notches turned this frame, away from the player positive.
float mouseScrollDelta();
// "Mouse X": horizontal pointer movement this frame; "Horizontal" and
// "Vertical": -1, 0 or 1 from the arrow keys or A/D and W/S.
float getAxis(std::string_view name);
// The gamepad: connected, an axis's value (0 when none), a button held,
// pressed this frame or let go this frame.
bool padConnected();
float padAxis(std::string_view name);
bool padButton(std::string_view name);
bool padButtonDown(std::string_view name);
bool padButtonUp(std::string_view name);
// Text typed this frame, "\b" for each backspace and "\n" for Return.
const std::string& inputString();
// Something drawn over the whole game (a full-screen advert) holds the pointer
// and the Back key while it is up: in every frame whose input step finds it
// up, the UI hears no pointer and backPressed() is false, so a tap on its
// close button or a Back that sends it away reaches nothing under it.
bool heldByOverlay();
// The Back key: Escape on a desktop, the back button on a phone.
inline bool backPressed() { return !heldByOverlay() && getKeyDown("escape"); }

// --- fed by backends; takes effect at the next input step
void pointerDown(int fingerId, Vec2 position);
void pointerMove(int fingerId, Vec2 position);
void pointerUp(int fingerId, Vec2 position);
void keyDown(std::string_view name);
void keyUp(std::string_view name);
void mouseButton(int button, bool down);
void mouseMoved(Vec2 position);
void mouseWheel(float notches);
void textInput(std::string_view utf8);
void padConnection(bool connected);
void padAxisMoved(std::string_view axis, float value);  // clamped to the axis's range
void padButtonChanged(std::string_view button, bool down);
// The overlay says when it rises and goes; the next input step takes it up.
void holdForOverlay(bool held);

// --- the frame's input step
// The tap sees each frame's queued events before they are applied and may
// change them: a recording writes them down, a replay puts its own in their
// place. Empty: no tap.
using Tap = std::function<void(std::vector<InputEvent>& events)>;
void setTap(Tap tap);
void beginFrame();
const std::vector<PointerChange>& pointerChanges();
void reset();  // forget everything (a new run, a test)
}  // namespace Input

}  // namespace tillmark
