/*
 * Hands SDL events to Input's functions and consumes each event type it knows, even when nothing
 * comes of the event. Positions go from SDL's window points, or 0..1 fractions for fingers, to
 * drawable pixels with y counted from the bottom, so setSurface() has to follow a change of window
 * or drawable size. Between events the translator remembers whether the mouse is pressed as touch
 * 0, which id each finger holds and which controllers are present. Controller events count only
 * for ids that padAdded() was given before.
 */
#include "platform/input/sdl_input.hpp"

#include "platform/input/input.hpp"

namespace tillmark {

// A drawable size below 1 becomes 1 and a window size below 1 gives a scale of 1, so nothing is
// divided by zero. A 1280x720 window over 2560x1440 pixels gets a scale of 2 both ways: window
// point (100, 100) becomes x = 200 and, flipped by py(), y = 1440 - 200 = 1240.
void SdlInputTranslator::setSurface(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    drawableW_ = drawableWidth > 0 ? drawableWidth : 1;
    drawableH_ = drawableHeight > 0 ? drawableHeight : 1;
    scaleX_ = windowWidth > 0 ? static_cast<float>(drawableW_) / static_cast<float>(windowWidth) : 1.0f;
    scaleY_ = windowHeight > 0 ? static_cast<float>(drawableH_) / static_cast<float>(windowHeight) : 1.0f;
}

std::string SdlInputTranslator::keyName(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('a' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
    // Relies on SDL numbering F1 to F12 consecutively: SDLK_F5 is SDLK_F1 + 4, which gives "f5".
    if (k >= SDLK_F1 && k <= SDLK_F12) return "f" + std::to_string(k - SDLK_F1 + 1);
    switch (k) {
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_SPACE: return "space";
        case SDLK_RETURN: case SDLK_KP_ENTER: return "return";
        case SDLK_ESCAPE: case SDLK_AC_BACK: return "escape";
        case SDLK_BACKSPACE: return "backspace";
        case SDLK_TAB: return "tab";
        case SDLK_DELETE: return "delete";
        case SDLK_LSHIFT: return "left shift";
        case SDLK_RSHIFT: return "right shift";
        case SDLK_LCTRL: return "left ctrl";
        case SDLK_RCTRL: return "right ctrl";
        case SDLK_LALT: return "left alt";
        case SDLK_RALT: return "right alt";
        default: return {};
    }
}

std::string SdlInputTranslator::padAxisName(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return "leftx";
        case SDL_CONTROLLER_AXIS_LEFTY: return "lefty";
        case SDL_CONTROLLER_AXIS_RIGHTX: return "rightx";
        case SDL_CONTROLLER_AXIS_RIGHTY: return "righty";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "lefttrigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "righttrigger";
        default: return {};
    }
}

std::string SdlInputTranslator::padButtonName(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "a";
        case SDL_CONTROLLER_BUTTON_B: return "b";
        case SDL_CONTROLLER_BUTTON_X: return "x";
        case SDL_CONTROLLER_BUTTON_Y: return "y";
        case SDL_CONTROLLER_BUTTON_BACK: return "back";
        case SDL_CONTROLLER_BUTTON_GUIDE: return "guide";
        case SDL_CONTROLLER_BUTTON_START: return "start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "leftstick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "rightstick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "leftshoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "rightshoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "dpup";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "dpdown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "dpleft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "dpright";
        default: return {};
    }
}

// Only the step from no controller to one is reported; a second controller, or the same id again,
// changes just the set. The check has to come before the insert, which ends the empty state.
void SdlInputTranslator::padAdded(SDL_JoystickID id) {
    if (pads_.empty()) Input::padConnection(true);
    pads_.insert(id);
}

// erase() returns 0 for an id that was not in the set, so an unknown or repeated removal cannot
// report a disconnection. With two controllers in, only the second removal does.
void SdlInputTranslator::padRemoved(SDL_JoystickID id) {
    if (pads_.erase(id) && pads_.empty()) Input::padConnection(false);
}

// A finger keeps its id from press to release, and the id is then free again. With fingers on 0
// and 1, lifting the first lets the next finger take 0 while the other stays 1. Without `create`,
// an unknown finger gives -1 and is not stored.
int SdlInputTranslator::touchId(SDL_FingerID finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The lowest id not held by another finger or by the pressed mouse.
    for (int id = 0;; ++id) {
        bool taken = id == 0 && mouseDown_;
        for (auto& [f, used] : fingers_) taken = taken || used == id;
        if (!taken) return fingers_[finger] = id;
    }
}

bool SdlInputTranslator::feed(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // a finger, reported again as a mouse
            Vec2 p{px(static_cast<float>(e.motion.x)), py(static_cast<float>(e.motion.y))};
            Input::mouseMoved(p);
            // Plain hovering moves only the mouse position; touch 0 moves only between a left
            // press and its release.
            if (mouseDown_) Input::pointerMove(0, p);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                       : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            // Other buttons, such as the side ones, are consumed without effect.
            if (button < 0) return true;
            Vec2 p{px(static_cast<float>(e.button.x)), py(static_cast<float>(e.button.y))};
            Input::mouseMoved(p);
            Input::mouseButton(button, down);
            // Touch 0 changes only when the left button's state does, so a second press in a row
            // or a release without a press cannot unbalance the downs and ups.
            if (button == 0 && down != mouseDown_) {
                mouseDown_ = down;
                if (down) Input::pointerDown(0, p);
                else Input::pointerUp(0, p);
            }
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            float notches = static_cast<float>(e.wheel.y);
            // SDL reports the opposite sign under a flipped ("natural") scroll direction; negating
            // it gives both settings the same meaning.
            Input::mouseWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int id = touchId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            // A move or release of a finger whose press was not seen is dropped here.
            if (id < 0) return true;
            // Finger positions come as fractions of the window with y from the top. On a 1280x720
            // drawable, (0.25, 0.25) becomes (320, 540).
            Vec2 p{e.tfinger.x * static_cast<float>(drawableW_), (1 - e.tfinger.y) * static_cast<float>(drawableH_)};
            if (e.type == SDL_FINGERDOWN) Input::pointerDown(id, p);
            else if (e.type == SDL_FINGERMOTION) Input::pointerMove(id, p);
            else {
                Input::pointerUp(id, p);
                // The id is released only after pointerUp() has used it; keeping the entry would
                // block that id for later fingers.
                fingers_.erase(e.tfinger.fingerId);
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode k = e.key.keysym.sym;
            // Held keys repeat as typing for a text field, not as new presses.
            if (down && k == SDLK_BACKSPACE) Input::textInput("\b");
            if (down && (k == SDLK_RETURN || k == SDLK_KP_ENTER)) Input::textInput("\n");
            // Has to stay below the two textInput() calls: a held Backspace goes on deleting, yet
            // its repeats do not reach keyDown().
            if (e.key.repeat) return true;
            std::string name = keyName(k);
            if (name.empty()) return true;
            if (down) Input::keyDown(name);
            else Input::keyUp(name);
            return true;
        }
        case SDL_TEXTINPUT: Input::textInput(e.text.text); return true;
        case SDL_CONTROLLERAXISMOTION: {
            // Events from a controller not announced by padAdded(), or already removed, are
            // consumed but not passed on.
            if (!pads_.contains(e.caxis.which)) return true;
            std::string name = padAxisName(e.caxis.axis);
            // SDL's axis values are 16-bit with 32767 as the top, so a fully pulled trigger gives
            // 1.0 and a value of 16384 about 0.5.
            if (!name.empty()) Input::padAxisMoved(name, static_cast<float>(e.caxis.value) / 32767.0f);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!pads_.contains(e.cbutton.which)) return true;
            std::string name = padButtonName(e.cbutton.button);
            if (!name.empty()) Input::padButtonChanged(name, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        default: return false;
    }
}

}  // namespace tillmark
