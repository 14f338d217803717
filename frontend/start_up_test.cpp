/*
 * Drives the opening scenes' scripts in simulated time and checks scenes, preferences and
 * pictures. The fixture's until() steps whole frames of 1/60 s up to a point on the engine's
 * clock, so its times count from the start of the host, not from the previous call. The tests
 * outside the fixture build their own hosts, to scan the build list or to give each timed script a
 * fresh clock.
 */
#include "frontend/start_up.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/keys.hpp"
#include "platform/engine/log.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

constexpr double kFrame = 1.0 / 60;

class StartUpTest : public ::testing::Test {
protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) host.engine().frame(kFrame);
    }
    // Runs frames until `seconds` of scaled time have passed since the start.
    void until(double seconds) {
        while (host.engine().time() + kFrame / 2 < seconds) frames(1);
    }
    GameObject& make(const std::string& name) { return host.engine().createObject(name); }
    GameHost host{{"", "", 1, {}}};
};

TEST(StartUpScenes, TheBuildListStartsAtTheSplashAndEverySceneLoadedByNameIsThere) {
    GameHost host({"", "", 1, {}});
    // Set up before the scenes are loaded, so it captures what they log.
    LogCapture log;
    const auto& list = host.engine().buildList();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "Splash");
    // Empty entries are slots kept for scenes still to come; every other one is a real scene.
    for (const std::string& name : list) {
        if (!name.empty()) {
            EXPECT_TRUE(host.loadNow(name)) << name;
        }
    }
    for (const char* name : {"MainMenu", "GamePlay", "nxt", "Loading"}) {
        EXPECT_NE(std::find(list.begin(), list.end(), name), list.end()) << name;
        EXPECT_TRUE(host.scenes().has(name)) << name;
    }
    EXPECT_FALSE(log.containsError("")) << "no scene builds with an error";
}

TEST(StartUpScenes, EachWaitsItsTimeThenLoadsItsScene) {
    struct Case {
        const char* script;
        double due;           // seconds after the first frame
        const char* scene;    // loaded by then ("" = nothing loaded)
        int framesToSwitch;   // at once: the next frame; in the background: a few more
    };
    const Case cases[] = {
        {"splashscene", 4.5, "MainMenu", 5},
        {"SPLASHTEST", 3.0, "nxt", 2},
        {"start", 3.5, "MainMenu", 5},
        {"nextcalling", 3.0, "Main Menu", 2},  // build index 1: the classic menu
    };
    for (const Case& c : cases) {
        // A new host for each row starts the clock again, with no scene left from an earlier row.
        GameHost host({"", "", 1, {}});
        LogCapture log;
        GameObject& o = host.engine().createObject("Timer");
        // Created through the registry, so the row also checks the registered name, as with
        // "start" for startScript.
        o.attach(ScriptRegistry::instance().find(c.script)->create(), c.script);
        while (host.engine().time() + kFrame / 2 < c.due - 0.05) host.engine().frame(kFrame);
        EXPECT_EQ(host.engine().activeScene().name, "") << c.script << " left before its time";
        // Three frames cover the last 0.05 s, then come the frames allowed for the switch and one
        // to spare: 3 + 5 + 1 = 9 for a background load, 6 for a direct one.
        for (int i = 0; i < 3 + c.framesToSwitch + 1; ++i) host.engine().frame(kFrame);
        EXPECT_EQ(host.engine().activeScene().name, c.scene) << c.script;
    }
}

TEST_F(StartUpTest, TheSplashPutsTheVolumeBackToFull) {
    Prefs::setFloat(keys::soundslider, 0.3f);
    make("Splash").addComponent<splashscene>();
    // start() waits for the first frame, so adding the script has not touched the value yet.
    EXPECT_FLOAT_EQ(Prefs::getFloat(keys::soundslider), 0.3f);
    frames(1);
    EXPECT_FLOAT_EQ(Prefs::getFloat(keys::soundslider), 1.0f);
}

TEST_F(StartUpTest, TheBlinkerIsHiddenForTwoSecondsThenShownForThree) {
    GameObject& o = make("Hint");
    o.addComponent<onstarttt>();
    struct Step {
        double at;
        bool shown;
    };
    // Samples sit 0.1 s either side of the changes at 2 s and 5 s; the last one shows that the
    // hint does not come back.
    const Step steps[] = {{0.02, false}, {1.9, false}, {2.1, true}, {4.9, true}, {5.1, false}, {8, false}};
    for (const Step& s : steps) {
        until(s.at);
        EXPECT_EQ(o.activeSelf(), s.shown) << s.at << " s";
    }
}

TEST_F(StartUpTest, FadeInOutAtTwoIsOpaqueAfterHalfASecondAndGoneAfterOne) {
    GameObject& o = make("Card");
    Image& img = o.addComponent<Image>();
    img.color = {1, 1, 1, 1};
    auto& f = o.addComponent<fade_inout>();
    f.val = 2;
    // onEnable() copies val into rate, so the new speed needs this call before the fade-in runs at
    // it.
    f.onEnable();  // as when the object is shown with this speed
    EXPECT_EQ(img.color, (Color{0, 0, 0, 0}));
    until(0.25);
    EXPECT_NEAR(img.color.a, 0.5f, 0.05f);
    until(0.52);
    EXPECT_GT(img.color.a, 0.95f);
    // On the way down: alpha peaks near 0.5 s, and 0.25 s at rate 2 takes off 0.5. The margin is
    // wider because the turn comes after alpha has passed 1.
    until(0.75);
    EXPECT_NEAR(img.color.a, 0.5f, 0.1f);
    EXPECT_TRUE(o.activeSelf());
    until(1.1);
    EXPECT_FALSE(o.activeSelf());
}

TEST_F(StartUpTest, BlackFadesOutInTwoSecondsEachTimeItIsShown) {
    GameObject& o = make("Curtain");
    Image& img = o.addComponent<Image>();
    o.addComponent<black>();
    until(1);
    EXPECT_NEAR(img.color.a, 0.5f, 0.05f);
    EXPECT_EQ(img.color.r, 0);
    until(2.1);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(img.color.a, 0);
    o.setActive(true);  // shown again: from black once more
    // Two frames take off at most about 0.017, so an alpha near 1 proves a fresh start.
    frames(2);
    EXPECT_GT(img.color.a, 0.95f);
}

TEST_F(StartUpTest, FadingStartsUnderAnOverlayThatClearsAndRunsOneFadeAtATime) {
    GameObject& templ = make("FadeTemplate");
    Image& look = templ.addComponent<Image>();
    look.color = {0.1f, 0.2f, 0.3f, 1};
    templ.setActive(false);
    auto& fading = make("Fader").addComponent<Fading>();
    fading.FadeTemplate = &templ;
    frames(1);
    GameObject* overlay = fading.FadeSprite.get();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->activeSelf());
    Image& img = *overlay->getComponent<Image>();
    EXPECT_EQ(fading.Type, Fading::FADE_IN);
    EXPECT_NEAR(img.color.a, 1 - kFrame, 1e-4);
    EXPECT_EQ(img.color.r, 0.1f);  // its colour kept
    until(0.5);
    // Had it been accepted, Type would have changed and the picture's alpha been set to 0.
    fading.StartFade("Elsewhere", false);  // ignored: a fade is running
    EXPECT_EQ(fading.Type, Fading::FADE_IN);
    frames(1);
    EXPECT_LT(img.color.a, 0.5f);
    until(1.1);
    EXPECT_FALSE(fading.b_DoFade);
    float cleared = fading.f_Alpha;
    EXPECT_LE(cleared, 0);
    // Now a fade out: the same overlay comes up from clear, from where f_Alpha was left.
    fading.StartFade("Elsewhere", false);
    EXPECT_EQ(fading.FadeSprite.get(), overlay);
    EXPECT_EQ(fading.Type, Fading::FADE_OUT);
    // Set by StartFade() itself, before another frame has run.
    EXPECT_EQ(img.color.a, 0);
    until(1.8);
    // From 1.1 s to 1.8 s at 1 a second f_Alpha gains 0.7, counted from the small amount at or
    // below 0 where it began.
    EXPECT_NEAR(fading.f_Alpha, cleared + 0.7f, 0.03f);
    EXPECT_TRUE(fading.b_DoFade);
    until(3.5);
    EXPECT_FALSE(fading.b_DoFade);
    EXPECT_GE(img.color.a, 1);
}

}  // namespace
}  // namespace tillmark
