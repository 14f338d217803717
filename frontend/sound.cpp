/*
 * Turns game events into one-shot clips, sets the music's volume by scene, and keeps the listener
 * volume, the on-screen controls and the preferences in step. Clicks go through clickSound() to
 * the Bgsoundscript singleton, which plays the clip. The music's level sits on its own source,
 * while the slider, the on/off pair and the mute toggle share the one listener volume, so the last
 * write holds. In the menu and in play the music rereads the slider's preference, which is how a
 * moved slider reaches it without a direct call.
 */
#include "frontend/sound.hpp"

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/audio/audio.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/services/request_log.hpp"

namespace tillmark {

namespace {
constexpr float kLoadingMusic = 0.2f;
constexpr double kSliderDelay = 1;
// Both values are stored in the preferences. Changing either would leave an already saved choice
// matching neither branch of soundsbtn::start().
constexpr int kSoundOn = 10;
constexpr int kSoundOff = 20;
constexpr int kBarFull = 100;

// The saved volume; a first start (no splash has run) is at full volume.
float savedVolume() { return Prefs::getFloat(keys::soundslider, 1.0f); }

AudioSource* musicOf(const Handle<GameObject>& player) {
    GameObject* o = player.get();
    return o ? o->getComponent<AudioSource>() : nullptr;
}
}  // namespace

// --- Bgsoundscript

void Bgsoundscript::awake() {
    // A copy that loses the claim stops here, before it could start its own music over the tune
    // already playing.
    if (!claimSingleton()) return;
    audioSource = gameObject().getComponent<AudioSource>();
    // The music starts with the first scene and plays on through every load.
    if (AudioSource* music = musicOf(bgs); music && !music->isPlaying()) music->play();
}

void Bgsoundscript::update() {
    AudioSource* music = musicOf(bgs);
    if (!music) return;
    const std::string& scene = SceneManager::activeSceneName();
    // Other scenes keep the volume last set: going from "Loading" to "nxt" leaves the music at
    // 0.2.
    if (scene == "Loading") music->volume = kLoadingMusic;
    else if (scene == "MainMenu" || scene == "GamePlay") music->volume = savedVolume();
}

void Bgsoundscript::play(const char* operation, const std::string& clip) {
    RequestLog::instance().record("sound", operation);
    // With no source on this object the clip goes straight to the audio layer, so an effect does
    // not depend on the component.
    if (AudioSource* s = audioSource.get()) s->playOneShot(clip);
    else Audio::playOneShot(clip);
}

// These pass their own name for the log and read the clip field at the call, so a field changed at
// run time counts from the next play.
void Bgsoundscript::clicksoundplay() { play("clicksoundplay", impact); }
void Bgsoundscript::completedsoundplayed() { play("completedsoundplayed", completedsound); }
void Bgsoundscript::failedsoundplayed() { play("failedsoundplayed", failedsound); }
void Bgsoundscript::collisionsoundknifeplay() { play("collisionsoundknifeplay", collisionsoundknife); }
void Bgsoundscript::collisionsoundfruitsplay() { play("collisionsoundfruitsplay", collisionsoundfruits); }
void Bgsoundscript::explusionsoundplay() { play("explusionsoundplay", explusionsound); }
void Bgsoundscript::completedsecondplayed() { play("completedsecondplayed", completedsecond); }
void Bgsoundscript::ringclickplayed() { play("ringclickplayed", ringclick); }

void Bgsoundscript::describe(ClassBuilder<Bgsoundscript>& c) {
    c.field("impact", &Bgsoundscript::impact)
        .field("completedsound", &Bgsoundscript::completedsound)
        .field("failedsound", &Bgsoundscript::failedsound)
        .field("collisionsoundknife", &Bgsoundscript::collisionsoundknife)
        .field("collisionsoundfruits", &Bgsoundscript::collisionsoundfruits)
        .field("explusionsound", &Bgsoundscript::explusionsound)
        .field("completedsecond", &Bgsoundscript::completedsecond)
        .field("ringclick", &Bgsoundscript::ringclick)
        .field("audioSource", &Bgsoundscript::audioSource)
        .field("bgs", &Bgsoundscript::bgs);
    c.method("clicksoundplay", &Bgsoundscript::clicksoundplay)
        .method("completedsoundplayed", &Bgsoundscript::completedsoundplayed)
        .method("failedsoundplayed", &Bgsoundscript::failedsoundplayed)
        .method("collisionsoundknifeplay", &Bgsoundscript::collisionsoundknifeplay)
        .method("collisionsoundfruitsplay", &Bgsoundscript::collisionsoundfruitsplay)
        .method("explusionsoundplay", &Bgsoundscript::explusionsoundplay)
        .method("completedsecondplayed", &Bgsoundscript::completedsecondplayed)
        .method("ringclickplayed", &Bgsoundscript::ringclickplayed);
}

void clickSound() {
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
}

// --- soundmanager

void soundmanager::start() {
    // onoff is also a registered field, so it may arrive set; clearing it keeps update() from
    // saving before the delay is over.
    onoff = false;
    float v = savedVolume();
    if (Slider* s = soundslider.get()) s->setValue(v);
    AudioListener::setVolume(v);
    // Until then the slider's first value must not overwrite the saved one.
    invokeAfter(kSliderDelay, &soundmanager::sonoff);
}

void soundmanager::sonoff() { onoff = true; }

void soundmanager::update() {
    if (!onoff) return;
    Slider* s = soundslider.get();
    if (!s) return;
    // Once live, the value is written on every update, not just when it moves, so the slider
    // overrides whatever else wrote the preference or the listener volume.
    Prefs::setFloat(keys::soundslider, s->value);
    AudioListener::setVolume(s->value);
}

void soundmanager::soundpanelfun() {
    setActive(soundpanel, true);
    if (SceneManager::activeSceneName() == "GamePlay") {
        // Level 1 opens the panel without an ad: 1 > 1 is false, 2 > 1 shows one.
        if (GuiManagers::lvlNumber > 1) withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
        Time::setTimeScale(0);
        sendLevelEvent("gameplaysound");
    }
    clickSound();
}

void soundmanager::closedfun() {
    // Set to 1 in every scene, though opening the panel stops time in "GamePlay" alone.
    Time::setTimeScale(1);
    setActive(soundpanel, false);
    if (SceneManager::activeSceneName() == "MainMenu") {
        withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
        sendLevelEvent("menusound");
    }
    clickSound();
}

void soundmanager::describe(ClassBuilder<soundmanager>& c) {
    c.field("soundpanel", &soundmanager::soundpanel)
        .field("soundslider", &soundmanager::soundslider)
        .field("onoff", &soundmanager::onoff);
    c.method("soundpanelfun", &soundmanager::soundpanelfun)
        .method("closedfun", &soundmanager::closedfun)
        .method("sonoff", &soundmanager::sonoff);
}

// --- soundsbtn

void soundsbtn::start() {
    if (!Prefs::hasKey(keys::soundd)) {
        setActive(so, true);
        setActive(sof, false);
        AudioListener::setVolume(1);
        Prefs::setInt(keys::soundd, kSoundOn);
        return;
    }
    // A stored value other than 10 or 20 matches neither branch and leaves the buttons and the
    // volume as they were.
    int state = Prefs::getInt(keys::soundd);
    if (state == kSoundOn) {
        setActive(so, true);
        setActive(sof, false);
        AudioListener::setVolume(1);
    } else if (state == kSoundOff) {
        setActive(so, false);
        setActive(sof, true);
        AudioListener::setVolume(0);
    }
}

// Named for the state it is pressed in: it turns the sound off and saves 20, and soudoff() does
// the reverse with 10.
void soundsbtn::soundon() {
    clickSound();
    setActive(so, false);
    setActive(sof, true);
    AudioListener::setVolume(0);
    Prefs::setInt(keys::soundd, kSoundOff);
}

void soundsbtn::soudoff() {
    clickSound();
    setActive(so, true);
    setActive(sof, false);
    AudioListener::setVolume(1);
    Prefs::setInt(keys::soundd, kSoundOn);
}

void soundsbtn::describe(ClassBuilder<soundsbtn>& c) {
    c.field("so", &soundsbtn::so).field("sof", &soundsbtn::sof);
    c.method("soundon", &soundsbtn::soundon).method("soudoff", &soundsbtn::soudoff);
}

// --- mutescript

void mutescript::start() {
    // The preference is written here, not read back, so a mute saved earlier does not carry over.
    Prefs::setString(keys::Sound, "enabled");
    AudioListener::setVolume(1);
    setActive(muteButton, false);
    setActive(enableButton, true);
    muted = false;
}

void mutescript::onClick() {
    // Flipped first, since the buttons, the volume and the preference below all follow the new
    // value: false becomes true, volume 0, "muted".
    muted = !muted;
    setActive(muteButton, muted);
    setActive(enableButton, !muted);
    AudioListener::setVolume(muted ? 0.0f : 1.0f);
    Prefs::setString(keys::Sound, muted ? "muted" : "enabled");
}

void mutescript::describe(ClassBuilder<mutescript>& c) {
    c.field("muted", &mutescript::muted)
        .field("muteButton", &mutescript::muteButton)
        .field("enableButton", &mutescript::enableButton);
    c.method("onClick", &mutescript::onClick);
}

// --- sliderr

void sliderr::update() {
    if (Slider* s = slider.get()) s->setValue(static_cast<float>(num));
    // Raised after it is shown, so a bar starting at 0 shows 100 on its 101st update. 99 becomes
    // 100 and stays there; a larger starting value also drops back to 100.
    num = num >= kBarFull - 1 ? kBarFull : num + 1;
}

void sliderr::describe(ClassBuilder<sliderr>& c) { c.field("num", &sliderr::num).field("slider", &sliderr::slider); }

TILLMARK_REGISTER(Bgsoundscript);
TILLMARK_REGISTER(soundmanager);
TILLMARK_REGISTER(soundsbtn);
TILLMARK_REGISTER(mutescript);
TILLMARK_REGISTER(sliderr);

}  // namespace tillmark
