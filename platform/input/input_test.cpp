/*
 * Checks how SDL events become the input state that game code polls. Small helpers build SDL
 * events by hand, the fixture's SdlInputTranslator takes them through feed, and the results show
 * in Input only after the next Input::beginFrame. Held state carries over from step to step, while
 * presses, releases, wheel movement and typed text last a single step, so the number and order of
 * beginFrame calls matter. Steps within a test build on the ones before. The last test skips the
 * translator and calls Input directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/input.hpp"
#include "platform/input/sdl_input.hpp"

#include "platform/engine/engine.hpp"

namespace tillmark {
namespace {

// Coordinates are SDL's, in window points with y growing downwards. The which value tells a real
// mouse from the copies SDL makes of touches.
SDL_Event mouseButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// Only the position is set, not SDL's relative motion, so any expected movement has to come from
// the difference between positions.
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from its top left, not as points.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A repeat is the system's own key-down for a key that is still held.
SDL_Event key(bool down, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The value is SDL's raw 16-bit one: a stick spans -32768 to 32767, a trigger rests at 0.
SDL_Event padAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event padButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    // Window and pixel sizes are equal here, one pixel a point, so expected positions differ from
    // the fed ones only by the flipped y.
    SdlInputTest() { sdl.setSurface(1280, 720, 1280, 720); }
    Engine engine;  // the run whose input state the events reach
    SdlInputTranslator sdl;
};

TEST_F(SdlInputTest, TheMouseIsTouchZeroWithScreenPointsFromTheBottomLeft) {
    sdl.setSurface(640, 360, 1280, 720);  // a high-density screen: two pixels a point
    sdl.feed(mouseButton(true, SDL_BUTTON_LEFT, 100, 50));
    Input::beginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::getTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    // Points are doubled to pixels, then y is flipped: (100, 50) becomes (200, 100), and 720 - 100
    // = 620.
    EXPECT_EQ(t.position, (Vec2{200, 620}));
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    sdl.feed(mouseMotion(110, 50));
    Input::beginFrame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    // Ten points of movement are 20 pixels. The "Mouse X" axis reports a tenth of that, 2.
    EXPECT_EQ(Input::getTouch(0).deltaPosition, (Vec2{20, 0}));
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 2);  // the pointer's horizontal movement
    sdl.feed(mouseButton(false, SDL_BUTTON_LEFT, 110, 50));
    Input::beginFrame();
    // A released touch stays listed for one step as Ended, so that game code can see it go, and is
    // gone at the next.
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    Input::beginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    // Moving without a press is only a hover.
    sdl.feed(mouseMotion(300, 300));
    Input::beginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), (Vec2{600, 120}));
}

// SDL numbers the right button 3, while Input calls it 1, so the translator has to map the number
// rather than pass it on.
TEST_F(SdlInputTest, TheSecondaryButtonIsButtonOneAndDoesNotTouch) {
    sdl.feed(mouseButton(true, SDL_BUTTON_RIGHT, 10, 10));
    Input::beginFrame();
    EXPECT_TRUE(Input::getMouseButton(1));
    EXPECT_TRUE(Input::getMouseButtonDown(1));
    EXPECT_FALSE(Input::getMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
    Input::beginFrame();
    EXPECT_TRUE(Input::getMouseButton(1));
    // Still held, but the press itself belongs to the earlier step only.
    EXPECT_FALSE(Input::getMouseButtonDown(1));
    sdl.feed(mouseButton(false, SDL_BUTTON_RIGHT, 10, 10));
    Input::beginFrame();
    EXPECT_FALSE(Input::getMouseButton(1));
}

TEST_F(SdlInputTest, WheelNotchesAddUpWithinAFrameAndLastOneFrame) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    sdl.feed(e);
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other way round
    // The flipped notch counts as -1, so the frame adds up to 2 - 1 = 1.
    sdl.feed(e);
    Input::beginFrame();
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), 1);
    Input::beginFrame();
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), 0);
}

TEST_F(SdlInputTest, FingersAreTouchesOfTheirOwnAndTheirMouseCopiesAreIgnored) {
    // On the 1280 by 720 surface this is (320, 180) from the top left, so y becomes 720 - 180 =
    // 540. SDL's id 501 is replaced by the small id 0, and 502 below gets 1.
    sdl.feed(finger(SDL_FINGERDOWN, 501, 0.25f, 0.25f));
    sdl.feed(mouseButton(true, SDL_BUTTON_LEFT, 320, 180, SDL_TOUCH_MOUSEID));  // SDL's copy of that finger
    sdl.feed(finger(SDL_FINGERDOWN, 502, 0.75f, 0.5f));
    Input::beginFrame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{320, 540}));
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);
    EXPECT_EQ(Input::getTouch(1).position, (Vec2{960, 360}));
    sdl.feed(finger(SDL_FINGERUP, 501, 0.25f, 0.25f));
    Input::beginFrame();
    // The first step reports the lifted finger as Ended; only this second one drops it.
    Input::beginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The remaining finger moves to index 0 but keeps id 1. An index is not a stable handle on a
    // finger; the fingerId is.
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    // A new finger takes the lowest free id, but not the mouse's while it is pressed.
    sdl.feed(mouseButton(true, SDL_BUTTON_LEFT, 10, 10));
    sdl.feed(finger(SDL_FINGERDOWN, 503, 0.5f, 0.5f));
    Input::beginFrame();
    ASSERT_EQ(Input::touchCount(), 3);
    // Id 0 is the mouse's and 1 belongs to finger 502, so the new finger gets 2.
    EXPECT_EQ(Input::getTouch(2).fingerId, 2);
    // A finger the translator never saw go down is dropped.
    sdl.feed(finger(SDL_FINGERMOTION, 999, 0.1f, 0.1f));
    Input::beginFrame();
    EXPECT_EQ(Input::touchCount(), 3);
}

TEST_F(SdlInputTest, KeysKeepTheirNamesAndEscapeOrAndroidBackIsTheBackKey) {
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    const Case cases[] = {{SDLK_a, "a"}, {SDLK_w, "w"}, {SDLK_7, "7"}, {SDLK_UP, "up"}, {SDLK_LEFT, "left"},
                          {SDLK_SPACE, "space"}, {SDLK_RETURN, "return"}, {SDLK_ESCAPE, "escape"},
                          {SDLK_AC_BACK, "escape"}, {SDLK_F5, "f5"}, {SDLK_LSHIFT, "left shift"}, {SDLK_PRINTSCREEN, ""}};
    // Two SDL keys may share one name, as Escape and Android's back do, and a key without a name
    // gives an empty string.
    for (const Case& c : cases) EXPECT_EQ(SdlInputTranslator::keyName(c.key), c.name);

    sdl.feed(key(true, SDLK_AC_BACK));
    Input::beginFrame();
    EXPECT_TRUE(Input::backPressed());
    sdl.feed(key(true, SDLK_AC_BACK, true));  // held: a repeat is not a new press
    Input::beginFrame();
    // backPressed reports the press only, so a held key must not trigger it again, while getKey
    // stays true until the release.
    EXPECT_FALSE(Input::backPressed());
    EXPECT_TRUE(Input::getKey("escape"));
    sdl.feed(key(false, SDLK_AC_BACK));
    Input::beginFrame();
    EXPECT_TRUE(Input::getKeyUp("escape"));
    EXPECT_FALSE(Input::getKey("escape"));
}

TEST_F(SdlInputTest, ArrowsOrWasdDriveTheAxes) {
    EXPECT_EQ(Input::getAxis("Horizontal"), 0);
    sdl.feed(key(true, SDLK_RIGHT));
    sdl.feed(key(true, SDLK_w));
    Input::beginFrame();
    EXPECT_EQ(Input::getAxis("Horizontal"), 1);
    EXPECT_EQ(Input::getAxis("Vertical"), 1);
    sdl.feed(key(true, SDLK_a));  // both ways at once cancel out
    sdl.feed(key(false, SDLK_w));
    sdl.feed(key(true, SDLK_DOWN));
    Input::beginFrame();
    // The right arrow was pressed in the earlier step and never released, so it still gives +1
    // against the -1 of "a".
    EXPECT_EQ(Input::getAxis("Horizontal"), 0);
    EXPECT_EQ(Input::getAxis("Vertical"), -1);
    // A name that is no axis reads as 0 rather than failing.
    EXPECT_EQ(Input::getAxis("Unknown"), 0);
}

TEST_F(SdlInputTest, TypedTextComesThroughWithBackspaceAndReturn) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // SDL's text field is a fixed array inside the event, so the copy is bounded by its size.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "Jö");
    sdl.feed(e);
    sdl.feed(key(true, SDLK_BACKSPACE));
    // Unlike the back key, repeats count here: two key-downs, one of them a repeat, give two
    // backspace characters.
    sdl.feed(key(true, SDLK_BACKSPACE, true));  // held backspace keeps deleting
    sdl.feed(key(true, SDLK_RETURN));
    Input::beginFrame();
    // Backspace and return arrive as characters within the text, in the order they were pressed,
    // and the reader of the string applies them.
    EXPECT_EQ(Input::inputString(), "Jö\b\b\n");
    Input::beginFrame();
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(SdlInputTest, GameControllersAreOneGamepadByTheirSdlNames) {
    struct Case {
        SDL_GameControllerAxis axis;
        const char* name;
    };
    const Case axes[] = {{SDL_CONTROLLER_AXIS_LEFTX, "leftx"}, {SDL_CONTROLLER_AXIS_RIGHTY, "righty"},
                         {SDL_CONTROLLER_AXIS_TRIGGERLEFT, "lefttrigger"},
                         {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, "righttrigger"}};
    for (const Case& c : axes) {
        EXPECT_EQ(SdlInputTranslator::padAxisName(static_cast<Uint8>(c.axis)), c.name);
        // Input drops names it does not know, so the translator's names have to be ones that Pad
        // accepts.
        EXPECT_TRUE(Pad::isAxis(c.name));
    }
    EXPECT_EQ(SdlInputTranslator::padButtonName(SDL_CONTROLLER_BUTTON_START), "start");
    EXPECT_EQ(SdlInputTranslator::padButtonName(SDL_CONTROLLER_BUTTON_DPAD_LEFT), "dpleft");
    // A button outside the known set gets an empty name.
    EXPECT_EQ(SdlInputTranslator::padButtonName(SDL_CONTROLLER_BUTTON_MISC1), "");
    EXPECT_FALSE(Pad::isButton("leftx"));

    // A controller the window has not opened says nothing.
    sdl.feed(padButton(4, SDL_CONTROLLER_BUTTON_A, true));
    Input::beginFrame();
    EXPECT_FALSE(Input::padConnected());
    EXPECT_FALSE(Input::padButton("a"));

    // Two pads plugged in: either one drives, full travel is 1.
    sdl.padAdded(4);
    sdl.padAdded(7);
    sdl.feed(padAxis(4, SDL_CONTROLLER_AXIS_LEFTX, -32768));
    sdl.feed(padAxis(7, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384));
    sdl.feed(padButton(7, SDL_CONTROLLER_BUTTON_A, true));
    Input::beginFrame();
    EXPECT_TRUE(Input::padConnected());
    // The negative side has one more step than the positive: -32768 / 32767 would fall just below
    // -1, yet full travel must read exactly -1.
    EXPECT_EQ(Input::padAxis("leftx"), -1.0f);
    // 16384 / 32767 is about 0.50002, hence the tolerance.
    EXPECT_NEAR(Input::padAxis("righttrigger"), 0.5f, 1e-4f);
    EXPECT_TRUE(Input::padButtonDown("a"));
    Input::beginFrame();
    EXPECT_FALSE(Input::padButtonDown("a"));
    EXPECT_TRUE(Input::padButton("a"));

    // One pulled out: the other is still a gamepad.
    sdl.padRemoved(4);
    Input::beginFrame();
    EXPECT_TRUE(Input::padConnected());
    // Pad 7 pressed this button, so removing pad 4 must not release it.
    EXPECT_TRUE(Input::padButton("a"));

    // The last pulled out mid-turn: nothing stays held.
    sdl.padRemoved(7);
    Input::beginFrame();
    EXPECT_FALSE(Input::padConnected());
    EXPECT_EQ(Input::padAxis("leftx"), 0.0f);
    EXPECT_EQ(Input::padAxis("righttrigger"), 0.0f);
    // Losing the last pad counts as a release, so code waiting for the button to come up still
    // gets its signal.
    EXPECT_TRUE(Input::padButtonUp("a"));
    EXPECT_FALSE(Input::padButton("a"));
}

TEST(PadInput, AxesKeepToTheirRangeAndUnknownNamesAreNothing) {
    Engine engine;
    Input::padConnection(true);
    Input::padAxisMoved("leftx", 3.0f);
    Input::padAxisMoved("lefttrigger", -1.0f);  // a trigger does not go below rest
    // NaN compares false with both limits, so clamping alone would let it through; it has to end
    // up as 0.
    Input::padAxisMoved("righty", std::nanf(""));
    Input::padAxisMoved("sideways", 1.0f);
    Input::padButtonChanged("turbo", true);
    Input::beginFrame();
    // The stick is cut from 3 to 1, and the trigger from -1 to 0 because its range starts at rest.
    EXPECT_EQ(Input::padAxis("leftx"), 1.0f);
    EXPECT_EQ(Input::padAxis("lefttrigger"), 0.0f);
    EXPECT_EQ(Input::padAxis("righty"), 0.0f);
    EXPECT_EQ(Input::padAxis("sideways"), 0.0f);
    EXPECT_FALSE(Input::padButton("turbo"));
}

}  // namespace
}  // namespace tillmark
