// A full-screen advert over the game holds the pointer and the Back key: a
// tap on its close button and a Back that sends it away reach nothing under it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ads/ad_services.hpp"
#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// A button's handler and a script's Back handler, counting what reaches them.
class UnderTheAdvert : public Script {
public:
    void update() override { backs += Input::backPressed() ? 1 : 0; }
    void pressed() { ++clicks; }
    static void describe(ClassBuilder<UnderTheAdvert>& c) { c.method("pressed", &UnderTheAdvert::pressed); }
    int clicks = 0, backs = 0;
};
TILLMARK_REGISTER(UnderTheAdvert);

namespace {

class AdvertInput : public ::testing::Test {
protected:
    AdvertInput() {
        Input::reset();
        ads = AdServices::of(engine());
        ads->primary().server().setFill(true);
        GameObject& o = engine().createObject("Menu");
        o.addComponent<Image>().size = {1280, 720};
        under = &o.addComponent<UnderTheAdvert>();
        o.addComponent<Button>().onClick = {{&o, "UnderTheAdvert", "pressed", {}}};
        frames(1);
    }
    Engine& engine() { return host.engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine().frame(1.0 / 60);
    }
    // An interstitial, loaded and then on screen with its close button shown.
    void showAdvert() {
        advert = ads->primary().createInterstitial("unit");
        advert->loadAd({});
        for (int i = 0; i < 180 && !advert->isLoaded(); ++i) frames(1);
        ASSERT_TRUE(advert->isLoaded());
        advert->show();
        frames(2);
        ASSERT_TRUE(ads->overlay().showing());
        ASSERT_EQ(ads->overlay().finish(), std::nullopt);
        ASSERT_TRUE(ads->overlay().state().closeShown);
    }
    // A tap at a point given from the top-left, as drawn.
    void tap(Vec2 at) {
        Vec2 p{at.x, 720 - at.y};
        Input::pointerDown(0, p);
        frames(1);
        Input::pointerUp(0, p);
        frames(1);
    }
    void back() {
        Input::keyDown("escape");
        frames(1);
        Input::keyUp("escape");
        frames(1);
    }
    Vec2 closeButton() const {
        GuiRect r = ads->overlay().closeButton();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    GameHost host{{"", "", 5, {}}};
    AdServices* ads = nullptr;
    UnderTheAdvert* under = nullptr;
    std::shared_ptr<InterstitialAd> advert;
};

TEST_F(AdvertInput, ATapOnTheCloseButtonClosesTheAdvertOnly) {
    showAdvert();
    tap(closeButton());
    EXPECT_FALSE(ads->overlay().showing());
    EXPECT_EQ(under->clicks, 0);
    // With the advert gone, the same tap presses the button.
    frames(2);
    tap(closeButton());
    EXPECT_EQ(under->clicks, 1);
}

TEST_F(AdvertInput, BackSendsTheAdvertAwayWithoutReachingTheGame) {
    showAdvert();
    back();
    EXPECT_FALSE(ads->overlay().showing());
    EXPECT_EQ(under->backs, 0);
    frames(2);
    back();
    EXPECT_EQ(under->backs, 1);
}

}  // namespace
}  // namespace tillmark
