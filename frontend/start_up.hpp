#pragma once
// The splash scenes' scripts: timed loads of the next scene, and the pictures
// that fade or blink on the way. Only `splashscene` touches saved state: it
// puts the volume back to full at every start.
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// First frame: the volume back to full, then "MainMenu" in the background after 4.5 s.
class splashscene : public Script {
public:
    void start() override;
    void loadscenenow();
    static void describe(ClassBuilder<splashscene>& c);
};

// First frame: "nxt" at once after 3 s.
class SPLASHTEST : public Script {
public:
    void start() override;
    void splashsc();
    static void describe(ClassBuilder<SPLASHTEST>& c);
};

// Registered as "start"; C++ would take a `start()` member of a class named
// `start` for its constructor. First frame: "MainMenu" in the background after 3.5 s.
class startScript : public Script {
public:
    void start() override;
    void nextscene();
    static void describe(ClassBuilder<startScript>& c);
};

// First frame: the scene at build index 1, at once, after 3 s.
class nextcalling : public Script {
public:
    void start() override;
    void loadingnew();
    static void describe(ClassBuilder<nextcalling>& c);
};

// For a button: "MainMenu" in the background.
class loading : public Script {
public:
    void MainMenu();
    static void describe(ClassBuilder<loading>& c);
};

// For a button: hides its own object.
class introooo : public Script {
public:
    void offfadde();
    static void describe(ClassBuilder<introooo>& c);
};

// Its object is hidden for 2 s, shown for 3 s, then hidden for good.
class onstarttt : public Script {
public:
    void start() override;
    void offthatz();
    void offthat();
    static void describe(ClassBuilder<onstarttt>& c);
};

// Each time it is enabled its picture fades from black to clear, then hides.
class black : public Script {
public:
    float FadeOutSpeed = 0.5f;  // alpha per second

    void start() override;
    void onEnable() override;
    static void describe(ClassBuilder<black>& c);

private:
    Sequence fadeOut();
    Handle<Image> image;
};

// Each time it is enabled its picture fades in from clear to black and out
// again at `val` alpha per second, then hides.
class fade_inout : public Script {
public:
    float val = 1;

    void onEnable() override;
    void update() override;
    void disable();
    static void describe(ClassBuilder<fade_inout>& c);

private:
    float rate = 0;
};

// A full-screen overlay made from `FadeTemplate` that fades in (the scene
// starts under it, opaque, and it clears) or out; one fade at a time.
class Fading : public Script {
public:
    enum FadeType { FADE_IN = 0, FADE_OUT = 1 };

    Handle<GameObject> FadeTemplate;
    float f_Alpha = 1;
    float f_Speed = 1;  // alpha per second
    Handle<GameObject> FadeSprite;
    bool b_DoFade = false;
    int Type = FADE_IN;

    void start() override;
    void update() override;
    // Mode true fades the overlay away, false brings it up. Ignored while a
    // fade runs; the scene name is kept for nothing but the record.
    void StartFade(const std::string& SceneName, bool Mode);
    static void describe(ClassBuilder<Fading>& c);

private:
    Image* overlay() const;
    std::string sceneName;
};

}  // namespace tillmark
