/*
 * Collects raw input events in a queue and turns them, once per frame, into the state that scripts
 * poll. The feeding calls only append to the queue; beginFrame clears last frame's results, shows
 * the queue to the tap and then applies the events in arrival order. The polling calls read what
 * that step left behind, so they must run after it to see the current frame. Everything lives in
 * one State object held by the current engine.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/engine/engine.hpp"

namespace tillmark {

namespace {

using RawEvent = InputEvent;

// Key and button names held, pressed or let go: a handful at a time, kept in
// a vector so a frame's presses reuse the room of earlier ones.
class NameSet {
public:
    bool contains(std::string_view n) const { return std::find(names_.begin(), names_.end(), n) != names_.end(); }
    void insert(std::string_view n) {
        // Names are kept unique, so erase() need remove only one entry.
        if (!contains(n)) names_.emplace_back(n);
    }
    // Returns whether the name was there, which lets the input step ignore a release that had no
    // press.
    bool erase(std::string_view n) {
        auto it = std::find(names_.begin(), names_.end(), n);
        if (it == names_.end()) return false;
        names_.erase(it);
        return true;
    }
    void insertAll(const NameSet& other) {
        for (const std::string& n : other.names_) insert(n);
    }
    void clear() { names_.clear(); }

private:
    std::vector<std::string> names_;
};

// held, padHeld, padAxes, buttons and mouse carry over from frame to frame. The pressed and
// released sets, buttonsDown, changes, typed and scroll describe one frame and are emptied at the
// start of the next.
struct State {
    std::vector<RawEvent> queue;
    std::vector<Touch> touches;
    std::vector<PointerChange> changes;
    std::vector<RawEvent> draining;  // the queue as the frame's input step reads it
    NameSet held, pressed, released;
    bool padConnected = false;
    std::map<std::string, float, std::less<>> padAxes;
    NameSet padHeld, padPressed, padReleased;
    bool buttons[3] = {false, false, false};
    bool buttonsDown[3] = {false, false, false};
    Vec2 mouse{};
    Vec2 mouseDelta{};
    float scroll = 0;
    std::string typed;
    bool overlayUp = false;    // as the overlay last said
    bool heldThisFrame = false;  // as the frame's input step found it
    Input::Tap tap;
};

State& state() { return Engine::current().state<State>(); }

constexpr std::string_view kPadAxes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
constexpr std::string_view kPadButtons[] = {"a", "b", "x", "y", "back", "guide", "start", "leftstick",
                                            "rightstick", "leftshoulder", "rightshoulder", "dpup",
                                            "dpdown", "dpleft", "dpright"};

bool isTrigger(std::string_view axis) { return axis == "lefttrigger" || axis == "righttrigger"; }

// The pointer goes into the touches vector, so adding or erasing a touch invalidates it.
Touch* findTouch(int id) {
    for (Touch& t : state().touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

}  // namespace

int Input::touchCount() { return static_cast<int>(state().touches.size()); }
// An index out of range throws std::out_of_range; a negative one becomes a huge size_t and throws
// as well.
Touch Input::getTouch(int index) { return state().touches.at(static_cast<std::size_t>(index)); }
bool Input::getKey(std::string_view n) { return state().held.contains(n); }
bool Input::getKeyDown(std::string_view n) { return state().pressed.contains(n); }
bool Input::getKeyUp(std::string_view n) { return state().released.contains(n); }
bool Input::getMouseButton(int b) { return b >= 0 && b < 3 && state().buttons[b]; }
bool Input::getMouseButtonDown(int b) { return b >= 0 && b < 3 && state().buttonsDown[b]; }
Vec2 Input::mousePosition() { return state().mouse; }
float Input::mouseScrollDelta() { return state().scroll; }

// Opposite keys cancel: with "right" and "a" both held, "Horizontal" is 1 - 1 = 0. A pointer that
// moved 25 pixels to the right gives "Mouse X" 2.5. An unknown name gives 0.
float Input::getAxis(std::string_view name) {
    // Pointer movement in screen pixels per frame, scaled like a desktop mouse axis.
    if (name == "Mouse X") return state().mouseDelta.x * 0.1f;
    if (name == "Mouse Y") return state().mouseDelta.y * 0.1f;
    auto either = [](const char* a, const char* b) { return getKey(a) || getKey(b) ? 1.0f : 0.0f; };
    if (name == "Horizontal") return either("right", "d") - either("left", "a");
    if (name == "Vertical") return either("up", "w") - either("down", "s");
    return 0;
}

bool Pad::isAxis(std::string_view n) { return std::ranges::find(kPadAxes, n) != std::end(kPadAxes); }
bool Pad::isButton(std::string_view n) { return std::ranges::find(kPadButtons, n) != std::end(kPadButtons); }

bool Input::padConnected() { return state().padConnected; }
float Input::padAxis(std::string_view n) {
    auto it = state().padAxes.find(n);
    return it == state().padAxes.end() ? 0.0f : it->second;
}
bool Input::padButton(std::string_view n) { return state().padHeld.contains(n); }
bool Input::padButtonDown(std::string_view n) { return state().padPressed.contains(n); }
bool Input::padButtonUp(std::string_view n) { return state().padReleased.contains(n); }

const std::string& Input::inputString() { return state().typed; }
bool Input::heldByOverlay() { return state().heldThisFrame; }
void Input::holdForOverlay(bool held) { state().overlayUp = held; }

void Input::pointerDown(int id, Vec2 p) { state().queue.push_back({RawEvent::PointerDown, id, p, {}, true}); }
void Input::pointerMove(int id, Vec2 p) { state().queue.push_back({RawEvent::PointerMove, id, p, {}, false}); }
void Input::pointerUp(int id, Vec2 p) { state().queue.push_back({RawEvent::PointerUp, id, p, {}, false}); }
void Input::keyDown(std::string_view n) { state().queue.push_back({RawEvent::KeyDown, 0, {}, std::string(n), true}); }
void Input::keyUp(std::string_view n) { state().queue.push_back({RawEvent::KeyUp, 0, {}, std::string(n), false}); }
void Input::mouseButton(int b, bool down) { state().queue.push_back({RawEvent::Mouse, b, {}, {}, down}); }
void Input::mouseMoved(Vec2 p) { state().queue.push_back({RawEvent::MouseMove, 0, p, {}, false}); }
void Input::mouseWheel(float notches) { state().queue.push_back({RawEvent::Wheel, 0, {}, {}, false, notches}); }
void Input::textInput(std::string_view t) { state().queue.push_back({RawEvent::Text, 0, {}, std::string(t), false}); }

void Input::padConnection(bool connected) { state().queue.push_back({RawEvent::PadConnect, 0, {}, {}, connected}); }
void Input::padAxisMoved(std::string_view axis, float value) {
    state().queue.push_back({RawEvent::PadAxis, 0, {}, std::string(axis), false, value});
}
void Input::padButtonChanged(std::string_view button, bool down) {
    state().queue.push_back({RawEvent::PadButton, 0, {}, std::string(button), down});
}

void Input::beginFrame() {
    State& s = state();
    // Latched once, so an overlay that rises or goes in mid-frame does not change the answer until
    // the next input step.
    s.heldThisFrame = s.overlayUp;
    // Touches that ended last frame are gone; the rest are stationary until moved.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    s.changes.clear();
    s.typed.clear();
    s.pressed.clear();
    s.released.clear();
    s.padPressed.clear();
    s.padReleased.clear();
    for (bool& d : s.buttonsDown) d = false;
    s.scroll = 0;
    // Taken before the events are applied, so that the delta spans the whole frame's movement.
    Vec2 mouseBefore = s.mouse;

    // Swapped rather than moved out, so both buffers keep their room.
    std::vector<RawEvent>& queue = s.draining;
    // Last frame's events are dropped first; the swap then leaves s.queue empty and ready for new
    // ones.
    queue.clear();
    queue.swap(s.queue);
    // Called even when nothing was queued, because a recorder or replay counts frames by these
    // calls. It may rewrite the list, so it has to run before the loop below.
    if (s.tap) s.tap(queue);
    for (const RawEvent& e : queue) {
        switch (e.kind) {
            case RawEvent::PointerDown: {
                // A second press of a finger already in the list restarts its touch, which keeps
                // one entry per id.
                Touch* t = findTouch(e.id);
                if (!t) {
                    s.touches.push_back({e.id, e.position, {}, TouchPhase::Began});
                    t = &s.touches.back();
                }
                t->position = e.position;
                t->phase = TouchPhase::Began;
                s.changes.push_back({e.id, PointerAction::Down, e.position, {}});
                break;
            }
            case RawEvent::PointerMove: {
                Touch* t = findTouch(e.id);
                if (!t) break;  // a move without a press is only a hover
                Vec2 d = e.position - t->position;
                // Adds up over the frame: moves of (3, 0) and (2, 1) give (5, 1), while changes
                // keeps the two steps apart.
                t->deltaPosition = t->deltaPosition + d;
                t->position = e.position;
                // A touch that began this frame stays Began even if it also moved, or scripts
                // would miss the press.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                s.changes.push_back({e.id, PointerAction::Move, e.position, d});
                break;
            }
            case RawEvent::PointerUp: {
                Touch* t = findTouch(e.id);
                if (!t) break;
                Vec2 d = e.position - t->position;
                t->position = e.position;
                // The touch stays in the list as Ended for this frame, and the next beginFrame
                // removes it. After a press and a lift in one frame the touch reads Ended, while
                // changes holds both actions.
                t->phase = TouchPhase::Ended;
                s.changes.push_back({e.id, PointerAction::Up, e.position, d});
                break;
            }
            case RawEvent::KeyDown:
                // Key repeats arrive as further KeyDown events; only the first counts as a press.
                // The test must come before the insert below, which would make it false every
                // time.
                if (!s.held.contains(e.key)) s.pressed.insert(e.key);
                s.held.insert(e.key);
                break;
            case RawEvent::KeyUp:
                // A key pressed and let go within one frame is in both pressed and released,
                // though no longer in held.
                if (s.held.erase(e.key)) s.released.insert(e.key);
                break;
            case RawEvent::Mouse:
                if (e.id >= 0 && e.id < 3) {
                    // Stays set even if the button is let go later in the same frame, so a quick
                    // click is still seen.
                    if (e.down && !s.buttons[e.id]) s.buttonsDown[e.id] = true;
                    s.buttons[e.id] = e.down;
                }
                break;
            case RawEvent::MouseMove: s.mouse = e.position; break;
            case RawEvent::Wheel: s.scroll += e.notches; break;
            case RawEvent::Text: s.typed += e.key; break;
            case RawEvent::PadConnect:
                s.padConnected = e.down;
                if (!e.down) {
                    // A pad pulled out mid-turn must not leave its stick or pedal held.
                    s.padAxes.clear();
                    // Copied before padHeld is cleared, so scripts see these buttons go up this
                    // frame.
                    s.padReleased.insertAll(s.padHeld);
                    s.padHeld.clear();
                }
                break;
            case RawEvent::PadAxis:
                // Readings are dropped while no pad is connected. A stick at -1.4 becomes -1 and a
                // trigger at -0.2 becomes 0; a value that is not finite becomes 0, since clamp
                // would let a NaN through.
                if (s.padConnected && Pad::isAxis(e.key))
                    s.padAxes[e.key] = std::isfinite(e.notches) ? std::clamp(e.notches, isTrigger(e.key) ? 0.0f : -1.0f, 1.0f) : 0.0f;
                break;
            case RawEvent::PadButton:
                if (!s.padConnected || !Pad::isButton(e.key)) break;
                if (e.down) {
                    if (!s.padHeld.contains(e.key)) s.padPressed.insert(e.key);
                    s.padHeld.insert(e.key);
                } else if (s.padHeld.erase(e.key)) {
                    s.padReleased.insert(e.key);
                }
                break;
        }
    }
    // Touch 0 is the mouse where there is no touch screen; keep the two in step.
    if (Touch* t = findTouch(0)) s.mouse = t->position;
    // Worked out after touch 0 has set the mouse, so dragging that finger counts as mouse movement
    // too.
    s.mouseDelta = s.mouse - mouseBefore;
}

const std::vector<PointerChange>& Input::pointerChanges() { return state().changes; }

// There is one tap at a time: a new one replaces the old, and an empty one removes it.
void Input::setTap(Tap tap) { state().tap = std::move(tap); }

// This drops the tap and the queued events too, so a recorder or replay has to be set up after it.
void Input::reset() { state() = State{}; }

}  // namespace tillmark
