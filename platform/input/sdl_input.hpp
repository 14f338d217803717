#pragma once
// Turns the window's SDL events into the platform's input: the mouse is touch
// 0 (and the mouse buttons, 1 the secondary one; the wheel in notches), real
// fingers are touches of their own, keys keep their names, Escape and the
// Android back key are the Back key ("escape"), and typed text feeds the
// focused text field. Game controllers (opened by the window) are one
// gamepad: their sticks and triggers by SDL's names, scaled to -1..1 (the
// triggers 0..1), their buttons likewise; connected while any is plugged in.
#include <map>
#include <set>
#include <string>

#include <SDL2/SDL_events.h>

namespace tillmark {

class SdlInputTranslator {
public:
    // Window size in SDL's points and the drawable size in pixels (they differ on high-DPI screens).
    void setSurface(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // True when the event was input and has been handed on.
    bool feed(const SDL_Event& e);

    // The platform's name of a key ("a", "up", "space", "escape", ...), or "" for keys the game ignores.
    static std::string keyName(SDL_Keycode key);
    // SDL's names of a controller's axes and buttons ("leftx", "a", ...), "" for others.
    static std::string padAxisName(Uint8 axis);
    static std::string padButtonName(Uint8 button);
    // The window opened (or closed) the controller with this instance id.
    void padAdded(SDL_JoystickID id);
    void padRemoved(SDL_JoystickID id);

private:
    float px(float windowX) const { return windowX * scaleX_; }
    float py(float windowY) const { return static_cast<float>(drawableH_) - windowY * scaleY_; }
    int touchId(SDL_FingerID finger, bool create);

    float scaleX_ = 1, scaleY_ = 1;
    int drawableW_ = 1280, drawableH_ = 720;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    std::set<SDL_JoystickID> pads_;
};

}  // namespace tillmark
