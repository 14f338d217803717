/*
 * Drives the full-screen overlay by letting time pass, faking pointer and key input or calling it
 * directly, then checks the result from three sides: the state it reports, the commands drawn in
 * the latest frame and the callbacks it made. Those callbacks append to the fixture's `heard`, so
 * its order is the order of events and its last entry tells how the latest show ended. Tests that
 * depend on timings put them in the scene before opening a show.
 */
#include "platform/ads/ad_overlay.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "platform/ads/ads_fixture_test.hpp"
#include "platform/ads/house_adverts.hpp"

namespace tillmark {
namespace {

class OverlayTest : public AdsFixture {
protected:
    AdOverlay& overlay() { return ads.overlay(); }
    // Puts the timings into the scene on an object of their own; the returned reference lets a
    // test destroy that object later.
    HouseAdverts& timings(float videoSeconds, float closeAfterSeconds) {
        auto& t = engine.createObject("HouseAdverts").addComponent<HouseAdverts>();
        t.videoSeconds = videoSeconds;
        t.closeAfterSeconds = closeAfterSeconds;
        return t;
    }
    // A show whose callbacks note what the overlay reports.
    FullScreenShow show(bool video) {
        FullScreenShow s;
        s.advert = 2;
        s.video = video;
        s.videoEnded = note("videoEnded");
        s.clicked = note("clicked");
        s.left = [this](AdExit exit, bool watched) {
            const char* how = exit == AdExit::Closed ? "closed" : exit == AdExit::Skipped ? "skipped" : "dismissed";
            heard.push_back(std::string("left ") + how + (watched ? " watched" : ""));
        };
        return s;
    }
    // A press and lift of the pointer at a point given from the top-left, as drawn.
    void tap(Vec2 at) {
        // Drawing measures y from the top and input from the bottom of a screen 720 high, so a
        // point drawn at y 20 is pressed at y 700.
        Vec2 p{at.x, 720 - at.y};
        Input::pointerDown(0, p);
        Input::pointerUp(0, p);
        frames(1);
    }
    static Vec2 centre(GuiRect r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
    // Gives a command's place in drawing order. Text that was not drawn gives the size of the
    // list, which compares as later than every real command, so a caller has to rule that out
    // before trusting an order.
    std::size_t firstDrawn(const std::string& text) const {
        const auto& c = Gui::commands();
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i].text == text) return i;
        return c.size();
    }
};

TEST_F(OverlayTest, APictureShowsItsCloseButtonOnceItsWaitIsOver) {
    timings(15, 2);
    ASSERT_TRUE(overlay().open(show(false)));
    // The steps add up to 0, 1.9, 2.1 and 12.1 seconds against a wait of 2. A step of 0 runs no
    // frame, so the first row reads the state straight after opening.
    struct Step {
        double seconds;
        bool closeShown;
    } steps[] = {{0, false}, {1.9, false}, {0.2, true}, {10, true}};
    for (const Step& s : steps) {
        seconds(s.seconds);
        OverlayState st = overlay().state();
        EXPECT_TRUE(st.showing);
        EXPECT_EQ(st.title, HouseAds::catalogue()[2].title);
        EXPECT_EQ(st.closeShown, s.closeShown);
        // A picture counts as watched from the moment its close button may show, so both flags
        // follow the same column.
        EXPECT_EQ(st.watched, s.closeShown);
        EXPECT_FALSE(st.skipShown);
        EXPECT_EQ(drawn("X"), s.closeShown);
    }
    EXPECT_TRUE(drawn(HouseAds::catalogue()[2].title));
    EXPECT_TRUE(heard.empty());  // a picture has no video to end
}

TEST_F(OverlayTest, AVideoCountsDownWithASkipButtonAndEndsOnce) {
    timings(10, 5);
    ASSERT_TRUE(overlay().open(show(true)));
    // The time left is rounded up to whole seconds. After 1/60 and 3.2 s, 6.78 s of the 10 remain
    // and show as 7; at 9.97 s the last 0.03 s still shows as 1; the next step passes 10 s and
    // gives 0. The 5 s close wait has no effect on a video: its close button comes only with the
    // end.
    struct Step {
        double seconds;  // more on screen
        int countdown;
        bool watched;
        const char* text;  // drawn with it
    } steps[] = {
        {0, 10, false, "Reward in 10"},
        {1.0 / 60, 10, false, "Reward in 10"},  // the first frame counts
        {3.2, 7, false, "Reward in 7"},
        {6.75, 1, false, "Reward in 1"},
        {0.05, 0, true, "Reward earned"},
        {5, 0, true, "Reward earned"},
    };
    for (const Step& s : steps) {
        overlay().step(s.seconds);
        engine.frame(0);  // draws without letting more time pass
        OverlayState st = overlay().state();
        EXPECT_EQ(st.countdown, s.countdown) << s.text;
        EXPECT_EQ(st.watched, s.watched) << s.text;
        EXPECT_EQ(st.skipShown, !s.watched) << s.text;
        EXPECT_EQ(st.closeShown, s.watched) << s.text;
        EXPECT_TRUE(drawn(s.text)) << s.text;
        EXPECT_EQ(drawn("Skip"), !s.watched) << s.text;
        EXPECT_EQ(drawn("X"), s.watched) << s.text;
    }
    // Five more seconds ran after the end, so a single entry proves the end is not reported again.
    EXPECT_EQ(heard, (std::vector<std::string>{"videoEnded"}));
}

TEST_F(OverlayTest, ThePointerPressesTheButtonItWentDownAndCameUpOn) {
    // A close wait of 0 lets the picture opened later in this test be closed after one frame,
    // already counted as watched.
    timings(10, 0);
    ASSERT_TRUE(overlay().open(show(true)));
    frames(1);
    tap({640, 360});  // the advert itself
    EXPECT_EQ(heard, (std::vector<std::string>{"clicked"}));

    Input::pointerDown(0, {centre(overlay().skipButton()).x, 720 - centre(overlay().skipButton()).y});
    Input::pointerUp(0, {640, 360});  // slid off the button
    frames(1);
    EXPECT_TRUE(overlay().showing());

    // The close button's rectangle can be asked for while the button is hidden, so this taps the
    // spot where it would be.
    tap(centre(overlay().closeButton()));  // no close button during the video
    EXPECT_TRUE(overlay().showing());
    tap(centre(overlay().skipButton()));
    EXPECT_FALSE(overlay().showing());
    EXPECT_EQ(heard.back(), "left skipped");

    ASSERT_TRUE(overlay().open(show(false)));
    frames(1);
    tap(centre(overlay().closeButton()));
    EXPECT_FALSE(overlay().showing());
    EXPECT_EQ(heard.back(), "left closed watched");
}

TEST_F(OverlayTest, TheBackKeySendsTheAdvertAwayAsItStands) {
    timings(10, 5);
    for (bool finished : {false, true}) {
        ASSERT_TRUE(overlay().open(show(true)));
        frames(1);
        if (finished) {
            EXPECT_EQ(overlay().finish(), std::nullopt);
        }
        // The key is held for one frame and released for another, so the second round starts with
        // the key up and presses it afresh.
        Input::keyDown("escape");
        frames(1);
        Input::keyUp("escape");
        frames(1);
        EXPECT_FALSE(overlay().showing());
        EXPECT_EQ(heard.back(), finished ? "left dismissed watched" : "left dismissed");
    }
}

TEST_F(OverlayTest, OneFullScreenAdvertAtATime) {
    ASSERT_TRUE(overlay().open(show(true)));
    FullScreenShow other = show(false);
    // A different advert number makes the title checked below tell which of the two shows is on
    // screen.
    other.advert = 5;
    EXPECT_FALSE(overlay().open(other));
    EXPECT_EQ(overlay().state().title, HouseAds::catalogue()[2].title);
    EXPECT_EQ(overlay().finish(), std::nullopt);
    EXPECT_EQ(overlay().close(), std::nullopt);
    // With nothing on screen, all three calls return the reason as text; an empty optional means
    // the call worked.
    EXPECT_EQ(overlay().close(), "no advert on screen");
    EXPECT_EQ(overlay().skip(), "no advert on screen");
    EXPECT_EQ(overlay().finish(), "no advert on screen");
}

TEST_F(OverlayTest, TimingsThatMakeNoSenseMeanNoWait) {
    for (float bad : {-3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // The same bad value goes into both timings. The show is a video, so a close button after
        // one frame means its length was taken as zero.
        HouseAdverts& t = timings(bad, bad);
        ASSERT_TRUE(overlay().open(show(true)));
        frames(1);
        EXPECT_TRUE(overlay().state().closeShown) << bad;
        EXPECT_EQ(overlay().close(), std::nullopt);
        // The component goes before the next round adds its own, so two sets of timings never
        // compete in the scene.
        destroy(t.gameObject());
        frames(1);
    }
}

// Draws a label in the scripts' drawing pass.
class Hud : public Script {
public:
    void onGui() override { Gui::label({0, 0, 100, 20}, "HUD"); }
};

TEST_F(OverlayTest, AdvertsAreDrawnOverEverythingAndTheFullScreenOneOverTheBanners) {
    engine.createObject("hud").addComponent<Hud>();
    auto banner = ads.primary().createBanner("banner-unit", AdSize::Banner, AdPosition::Top);
    banner->loadAd({});
    banner->show();
    // The fixture's loads take at most 0.75 s and always succeed, so after a second the banner has
    // an advert and the dereference below is valid.
    seconds(1);
    std::string bannerText = HouseAds::catalogue().at(*banner->advert()).title + " - play now";
    ASSERT_TRUE(overlay().open(show(false)));
    frames(1);
    std::size_t hud = firstDrawn("HUD"), onBanner = firstDrawn(bannerText), title = firstDrawn(HouseAds::catalogue()[2].title);
    // Only the title needs a bounds check: the two comparisons that follow put the other indices
    // below it, so all three texts must have been drawn.
    ASSERT_LT(title, Gui::commands().size());
    EXPECT_LT(hud, onBanner);
    EXPECT_LT(onBanner, title);
}

}  // namespace
}  // namespace tillmark
