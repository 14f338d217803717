#pragma once
// Sound and its settings. `Bgsoundscript` is the sound-effects singleton: short
// clips played once on top of whatever is playing, and the background music,
// whose volume it sets by scene. Three independent controls write the global
// listener volume, each keeping its own preference: the volume slider
// (`soundmanager`), the on/off pair (`soundsbtn`) and the mute toggle
// (`mutescript`). `sliderr` fills a progress bar one step a frame.
#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class Bgsoundscript : public SingletonScript<Bgsoundscript> {
public:
    // Clips by name (the audio backend makes them).
    std::string impact = "click";
    std::string completedsound = "complete";
    std::string failedsound = "failed";
    std::string collisionsoundknife = "click";
    std::string collisionsoundfruits = "click";
    std::string explusionsound = "failed";
    std::string completedsecond = "complete";
    std::string ringclick = "ring";
    Handle<AudioSource> audioSource;  // plays the clips; the one on this object
    Handle<GameObject> bgs;           // the music player

    void awake() override;
    void update() override;

    void clicksoundplay();
    void completedsoundplayed();
    void failedsoundplayed();
    void collisionsoundknifeplay();
    void collisionsoundfruitsplay();
    void explusionsoundplay();
    void completedsecondplayed();
    void ringclickplayed();
    static void describe(ClassBuilder<Bgsoundscript>& c);

private:
    void play(const char* operation, const std::string& clip);
};

// The button click, through the singleton when there is one.
void clickSound();

// The volume slider. Its panel shows it; a second after its first frame it
// starts writing the slider's value to the preference and the listener.
class soundmanager : public Script {
public:
    Handle<GameObject> soundpanel;
    Handle<Slider> soundslider;  // 0..1
    bool onoff = false;          // the slider is live

    void start() override;
    void update() override;
    void soundpanelfun();
    void closedfun();
    void sonoff();
    static void describe(ClassBuilder<soundmanager>& c);
};

// Sound on and off: `so` shows while sound is on (pressing it turns sound
// off), `sof` while it is off.
class soundsbtn : public Script {
public:
    Handle<GameObject> so;
    Handle<GameObject> sof;

    void start() override;
    void soundon();
    void soudoff();
    static void describe(ClassBuilder<soundsbtn>& c);
};

// One mute toggle; the mute ends with the scene.
class mutescript : public Script {
public:
    bool muted = false;
    Handle<GameObject> muteButton;    // shown while muted
    Handle<GameObject> enableButton;  // shown while sound is on

    void start() override;
    void onClick();
    static void describe(ClassBuilder<mutescript>& c);
};

// A progress bar filled one step a frame up to 100.
class sliderr : public Script {
public:
    int num = 0;
    Handle<Slider> slider;  // 0..100

    void update() override;
    static void describe(ClassBuilder<sliderr>& c);
};

}  // namespace tillmark
