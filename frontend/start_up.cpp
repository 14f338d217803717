/*
 * Moves the game on from its opening scenes by timers and runs the fades and blinks shown on the
 * way. The timed scripts queue a call in start() and load a scene when it comes due. The pictures
 * change by chained timed calls, by a coroutine that resumes each frame, or in update(). black and
 * fade_inout end by hiding their own object, and enabling it again restarts them from the
 * beginning.
 */
#include "frontend/start_up.hpp"

#include "core/keys.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

namespace {
constexpr double kSplashSeconds = 4.5;
constexpr double kSplashTestSeconds = 3;
constexpr double kStartSeconds = 3.5;
constexpr double kNextCallingSeconds = 3;
constexpr double kBlinkHidden = 2;
constexpr double kBlinkShown = 3;

Color blackWith(float alpha) { return {0, 0, 0, alpha}; }
}  // namespace

void splashscene::start() {
    Prefs::setFloat(keys::soundslider, 1.0f);
    invokeAfter(kSplashSeconds, &splashscene::loadscenenow);
}

void splashscene::loadscenenow() { SceneManager::loadSceneAsync("MainMenu"); }

void splashscene::describe(ClassBuilder<splashscene>& c) { c.method("loadscenenow", &splashscene::loadscenenow); }

void SPLASHTEST::start() { invokeAfter(kSplashTestSeconds, &SPLASHTEST::splashsc); }

void SPLASHTEST::splashsc() { SceneManager::loadScene("nxt"); }

void SPLASHTEST::describe(ClassBuilder<SPLASHTEST>& c) { c.method("splashsc", &SPLASHTEST::splashsc); }

void startScript::start() { invokeAfter(kStartSeconds, &startScript::nextscene); }

void startScript::nextscene() { SceneManager::loadSceneAsync("MainMenu"); }

void startScript::describe(ClassBuilder<startScript>& c) { c.method("nextscene", &startScript::nextscene); }

void nextcalling::start() { invokeAfter(kNextCallingSeconds, &nextcalling::loadingnew); }

// Loaded by build index, so reordering the build list changes which scene this opens.
void nextcalling::loadingnew() { SceneManager::loadScene(1); }

void nextcalling::describe(ClassBuilder<nextcalling>& c) { c.method("loadingnew", &nextcalling::loadingnew); }

void loading::MainMenu() { SceneManager::loadSceneAsync("MainMenu"); }

void loading::describe(ClassBuilder<loading>& c) { c.method("MainMenu", &loading::MainMenu); }

void introooo::offfadde() { gameObject().setActive(false); }

void introooo::describe(ClassBuilder<introooo>& c) { c.method("offfadde", &introooo::offfadde); }

void onstarttt::start() {
    gameObject().setActive(false);
    // The object is already hidden here, so this relies on a pending call still firing while its
    // object is inactive.
    invokeAfter(kBlinkHidden, &onstarttt::offthatz);
}

void onstarttt::offthatz() {
    gameObject().setActive(true);
    // Counted from the moment of showing, so the object hides 5 s after start().
    invokeAfter(kBlinkShown, &onstarttt::offthat);
}

void onstarttt::offthat() { gameObject().setActive(false); }

void onstarttt::describe(ClassBuilder<onstarttt>& c) {
    c.method("offthatz", &onstarttt::offthatz).method("offthat", &onstarttt::offthat);
}

void black::start() { image = gameObject().getComponent<Image>(); }

void black::onEnable() { startSequence(fadeOut()); }

Sequence black::fadeOut() {
    // The first enabling comes before the first frame, so the picture is only
    // known from the second step on.
    float alpha = 1;
    // At the default speed of 0.5 this takes 2 s, about 120 frames at 60 a second. The handle is
    // looked up on each pass because the picture may go away between frames.
    while (alpha > 0) {
        if (Image* i = image.get()) i->color = blackWith(alpha);
        alpha -= FadeOutSpeed * static_cast<float>(Time::deltaTime());
        co_await nextFrame();
    }
    // The loop ends without painting its last value, so full clearness is set here before hiding.
    if (Image* i = image.get()) i->color = blackWith(0);
    gameObject().setActive(false);
}

void black::describe(ClassBuilder<black>& c) { c.field("FadeOutSpeed", &black::FadeOutSpeed); }

void fade_inout::onEnable() {
    if (Image* i = gameObject().getComponent<Image>()) i->color = blackWith(0);
    // A finished run leaves rate negative; without this a second showing would not fade in.
    rate = val;
}

void fade_inout::update() {
    Image* i = gameObject().getComponent<Image>();
    if (!i) return;
    float a = i->color.a;
    // Both tests are strict: the starting alpha of exactly 0 does not hide the object on the first
    // update, and the turn comes on the update after alpha has passed 1.
    if (a > 1)
        rate = -val;
    else if (a < 0)
        disable();
    a += rate * static_cast<float>(Time::deltaTime());
    i->color = blackWith(a);
}

void fade_inout::disable() { gameObject().setActive(false); }

void fade_inout::describe(ClassBuilder<fade_inout>& c) {
    c.field("val", &fade_inout::val);
    c.method("disable", &fade_inout::disable);
}

void Fading::start() { StartFade("", true); }

Image* Fading::overlay() const {
    GameObject* o = FadeSprite.get();
    return o ? o->getComponent<Image>() : nullptr;
}

void Fading::StartFade(const std::string& SceneName, bool Mode) {
    // A refused request changes nothing, not even the stored scene name.
    if (b_DoFade) return;
    sceneName = SceneName;
    b_DoFade = true;
    if (!FadeSprite)
        if (const GameObject* t = FadeTemplate.get()) {
            GameObject& copy = instantiate(*t, t->transform().position(), t->transform().rotation());
            copy.setActive(true);
            FadeSprite = &copy;
        }
    Type = Mode ? FADE_IN : FADE_OUT;
    if (Image* i = overlay()) i->color.a = Mode ? 1.0f : 0.0f;
}

void Fading::update() {
    if (!b_DoFade) return;
    Image* i = overlay();
    // The end is judged by the picture's alpha from the previous update, while the step moves
    // f_Alpha, which is copied to the picture below. At 60 frames a second and speed 1 the first
    // fade-in runs 1, 0.983, 0.967, and the flag drops one update after alpha reaches 0 or less.
    float a = i ? i->color.a : 0;
    float step = static_cast<float>(Time::deltaTime()) * f_Speed;
    if (Type == FADE_IN) {
        if (a > 0) f_Alpha -= step;
        else b_DoFade = false;
    } else {
        if (a < 1) f_Alpha += step;
        else b_DoFade = false;
    }
    if (i) i->color.a = f_Alpha;
}

void Fading::describe(ClassBuilder<Fading>& c) {
    c.field("FadeTemplate", &Fading::FadeTemplate)
        .field("f_Alpha", &Fading::f_Alpha)
        .field("f_Speed", &Fading::f_Speed)
        .field("FadeSprite", &Fading::FadeSprite)
        .field("b_DoFade", &Fading::b_DoFade)
        .field("Type", &Fading::Type);
}

TILLMARK_REGISTER(splashscene);
TILLMARK_REGISTER(SPLASHTEST);
// Written out in place of the macro because the registered name differs from the class name. The
// initializer runs for its side effect; nothing reads the bool.
[[maybe_unused]] static const bool tillmark_registered_start = ScriptRegistry::instance().add<startScript>("start");
TILLMARK_REGISTER(nextcalling);
TILLMARK_REGISTER(loading);
TILLMARK_REGISTER(introooo);
TILLMARK_REGISTER(onstarttt);
TILLMARK_REGISTER(black);
TILLMARK_REGISTER(fade_inout);
TILLMARK_REGISTER(Fading);

}  // namespace tillmark
