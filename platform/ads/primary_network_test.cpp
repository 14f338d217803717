/*
 * Plays the primary network through simulated time: a test creates an advert, subscribes notes
 * that append text to heard, moves on by frames or seconds, then compares what was heard with what
 * the handle and the overlay report. Calls on the overlay act as the viewer closing, skipping or
 * finishing an advert. The seed test at the end leaves the fixture aside and builds an engine of
 * its own for each run, so that whole runs can be compared.
 */
#include "platform/ads/primary_network.hpp"

#include <gtest/gtest.h>

#include "platform/ads/ads_fixture_test.hpp"
#include "platform/ads/house_adverts.hpp"

namespace tillmark {
namespace {

class PrimaryTest : public AdsFixture {
protected:
    PrimaryNetwork& primary() { return ads.primary(); }

    // Subscribes the notes of every notification of a full-screen advert.
    void listen(FullScreenAd& ad) {
        // Messages, currency and reward go into the text, so one comparison of heard checks the
        // events, their order and what they carried.
        ad.loaded.subscribe(note("loaded"));
        ad.failedToLoad.subscribe([this](const AdError& e) { heard.push_back("failedToLoad " + e.message); });
        ad.opened.subscribe(note("opened"));
        ad.closed.subscribe(note("closed"));
        ad.failedToShow.subscribe([this](const AdError& e) { heard.push_back("failedToShow " + e.message); });
        ad.impression.subscribe(note("impression"));
        ad.paid.subscribe([this](const AdValue& v) { heard.push_back("paid " + v.currencyCode); });
    }
    std::shared_ptr<RewardedAd> loadedRewarded() {
        auto ad = primary().createRewarded("rewarded-unit");
        listen(*ad);
        ad->rewardEarned.subscribe([this](const Reward& r) {
            heard.push_back("reward " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
        });
        ad->loadAd({});
        seconds(1);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(ad->isLoaded());
        // Drops the "loaded" note, so callers compare only what happens from here on.
        heard.clear();
        return ad;
    }
};

TEST_F(PrimaryTest, TheLoadedFlagTurnsTrueOnlyWhenTheLoadHasFinished) {
    ads.configure({{1, 2}, {1, 2}});  // loads take 1 to 3 s
    auto ad = primary().createInterstitial("inter-unit");
    listen(*ad);
    ad->loadAd({});
    // Just short of the quickest possible load, 1 s. The next wait brings the total to 3.1 s, past
    // the slowest, 3 s, so the test holds wherever the random latency falls.
    seconds(0.9);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_TRUE(heard.empty());
    seconds(2.2);
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded"}));
}

TEST_F(PrimaryTest, FillRateAndTheFillSwitchDecideWhetherALoadFindsAnAdvert) {
    struct Case {
        double fill;
        std::optional<bool> fillSwitch;
        bool loads;
    } cases[] = {
        {1, std::nullopt, true},
        {0, std::nullopt, false},
        {0, true, true},    // "fill on" whatever the rate
        {1, false, false},  // "fill off" whatever the rate
    };
    for (const Case& c : cases) {
        // A mean of 0.5 s means 0.75 s at most, so the single second below outlasts any load.
        ads.configure({{c.fill, 0.5}, {c.fill, 0.5}});
        if (c.fillSwitch) primary().server().setFill(*c.fillSwitch);
        auto ad = primary().createInterstitial("inter-unit");
        listen(*ad);
        // Notes pile up across the cases; without this the size check would count earlier loads
        // too.
        heard.clear();
        ad->loadAd({});
        seconds(1);
        EXPECT_EQ(ad->isLoaded(), c.loads) << "fill " << c.fill;
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], c.loads ? "loaded" : "failedToLoad No fill: the network has no ad for inter-unit.");
    }
}

TEST_F(PrimaryTest, AnEmptyAdUnitFailsToLoadWithItsReason) {
    auto ad = primary().createRewarded("");
    listen(*ad);
    ad->loadAd({});
    // Two frames are enough because an empty ad unit is reported straight away and never waits for
    // a load.
    frames(2);
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(heard, (std::vector<std::string>{"failedToLoad Invalid request: the ad unit id is empty."}));
}

TEST_F(PrimaryTest, AFailedLoadKeepsTheAdvertAlreadyLoaded) {
    auto ad = primary().createInterstitial("inter-unit");
    ad->loadAd({});
    seconds(1);
    // Makes the second load certain to fail, whatever the fill rate.
    primary().server().setFill(false);
    ad->loadAd({});
    seconds(1);
    EXPECT_TRUE(ad->isLoaded());
}

TEST_F(PrimaryTest, AnInterstitialSendsTheGameToTheBackgroundUntilItIsClosed) {
    auto ad = primary().createInterstitial("inter-unit");
    listen(*ad);
    ad->loadAd({});
    seconds(1);
    heard.clear();

    ad->show();
    // Checked before any frame runs: show() empties the handle itself, while the notifications
    // need frames to arrive.
    EXPECT_FALSE(ad->isLoaded());  // showing uses the advert up
    EXPECT_TRUE(ads.overlay().showing());
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"pause", "opened", "impression", "paid USD"}));
    heard.clear();

    // The overlay's actions return the reason for a refusal, or nullopt when they were carried
    // out.
    EXPECT_EQ(ads.overlay().close(), "the advert's close button is not shown yet");
    // The two waits fall on either side of the moment the button appears, 4.9 s still without it
    // and 5.1 s with it.
    seconds(4.9);
    EXPECT_FALSE(ads.overlay().state().closeShown);
    seconds(0.2);
    EXPECT_TRUE(ads.overlay().state().closeShown);
    EXPECT_EQ(ads.overlay().close(), std::nullopt);
    EXPECT_FALSE(ads.overlay().showing());
    EXPECT_TRUE(heard.empty());  // the notifications come from the network's thread
    frames(2);
    // Closed before the game comes back, so a resume handler already knows.
    EXPECT_EQ(heard, (std::vector<std::string>{"closed", "resume"}));
}

TEST_F(PrimaryTest, ARewardIsEarnedOnceForAVideoWatchedToItsEndAndNeverForASkippedOne) {
    auto watch = [this] { seconds(15.1); };  // the default length, on screen
    auto part = [this] { seconds(3); };
    struct Case {
        const char* what;
        // The acts run in order with a frame after each. watch outlasts the video, while part
        // stops at 3 s, so the skip or Back that follows it comes before the end and must earn
        // nothing.
        std::vector<Act> viewer;
        int rewards;
    } cases[] = {
        {"watched on screen, then closed", {watch, close}, 1},
        {"finished, then closed", {finish, close}, 1},
        {"finished twice, then closed", {finish, finish, close}, 1},
        {"finished, then sent away with Back", {finish, back}, 1},
        {"skipped at once", {skip}, 0},
        {"skipped part way", {part, skip}, 0},
        {"sent away with Back part way", {part, back}, 0},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh advert, as showing uses one up. The helper also empties heard,
        // so the counts below cover this case alone.
        auto ad = loadedRewarded();
        ad->show();
        frames(2);
        for (auto& act : c.viewer) {
            act();
            frames(1);
        }
        // Leaves time for a stray second reward or a late "closed" to turn up and spoil the
        // counts.
        seconds(20);  // long after the advert has gone
        int rewards = static_cast<int>(std::count(heard.begin(), heard.end(), "reward Reward 1"));
        EXPECT_EQ(rewards, c.rewards) << c.what;
        EXPECT_EQ(heard.back(), "resume") << c.what;
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "closed"), 1) << c.what;
        if (c.rewards == 1) {
            auto reward = std::find(heard.begin(), heard.end(), "reward Reward 1");
            // Compares positions in heard: the reward must be noted before "closed", not merely be
            // present.
            EXPECT_LT(reward, std::find(heard.begin(), heard.end(), "closed")) << c.what << ": paid while on screen";
        }
    }
}

TEST_F(PrimaryTest, ASkipButtonIsGoneOnceTheVideoHasEnded) {
    auto ad = loadedRewarded();
    ad->show();
    // No frame runs between finishing and skipping, so the skip button must go at once.
    EXPECT_EQ(ads.overlay().finish(), std::nullopt);
    EXPECT_EQ(ads.overlay().skip(), "the advert on screen has no skip button now");
}

TEST_F(PrimaryTest, ShowingFailsWithoutAnAdvertOrOverAnotherOne) {
    auto idle = primary().createInterstitial("inter-unit");
    listen(*idle);
    // Never loaded, so show() fails before it asks the network to present anything.
    idle->show();
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"failedToShow The ad is not ready to be shown."}));
    EXPECT_FALSE(ads.overlay().showing());

    auto first = loadedRewarded();
    auto second = primary().createInterstitial("inter-unit");
    second->loadAd({});
    seconds(1);
    // Subscribed after its load, so "loaded" is not noted for this one. Both adverts write to
    // heard, which is why the last check searches for the message instead of comparing the whole
    // list.
    listen(*second);
    first->show();
    // The network refuses this one while the first is up, so show() returns before it reaches the
    // line that empties the handle.
    second->show();
    frames(2);
    EXPECT_TRUE(second->isLoaded());  // kept for later
    // The rewarded advert is a video and the interstitial is not, so this shows that the first is
    // still the one on screen.
    EXPECT_EQ(ads.overlay().state().video, true);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "failedToShow Another ad is already on screen."), heard.end());
}

TEST_F(PrimaryTest, AnAppOpenAdvertComesLoadedAndShowsOnce) {
    std::shared_ptr<AppOpenAd> ad;
    std::optional<AdError> failure;
    primary().loadAppOpenAd("open-unit", ScreenOrientation::Portrait, {},
                            [&](std::shared_ptr<AppOpenAd> a, std::optional<AdError> e) {
                                ad = std::move(a);
                                failure = std::move(e);
                            });
    frames(2);
    // The callback has not run yet: the game gets no handle at all until the load has finished.
    EXPECT_FALSE(ad);
    seconds(1);
    ASSERT_TRUE(ad);
    EXPECT_FALSE(failure);
    EXPECT_TRUE(ad->isLoaded());
    listen(*ad);
    ad->show();
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"pause", "opened", "impression", "paid USD"}));

    // A portrait advert on the landscape screen stands in the middle.
    const GuiCommand* poster = nullptr;
    // Picks the poster out by shape, as the texture taller than it is wide; if several matched,
    // the last one drawn would win.
    for (const GuiCommand& c : Gui::commands())
        if (c.kind == GuiCommand::Kind::Texture && c.texture && c.texture->height() > c.texture->width()) poster = &c;
    ASSERT_TRUE(poster);
    // At full screen height a 9:16 poster is 720 * 9 / 16 = 405 wide, which leaves (1280 - 405) /
    // 2 = 437.5 on each side.
    EXPECT_FLOAT_EQ(poster->rect.width, 720.0f * 9 / 16);
    EXPECT_FLOAT_EQ(poster->rect.x, (1280 - 720.0f * 9 / 16) / 2);

    ads.overlay().dismiss();
    frames(2);
    heard.clear();
    // The first show emptied the handle, and AppOpenAd does not make loadAd public, so this handle
    // cannot be filled again.
    ad->show();
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"failedToShow The ad is not ready to be shown."}));
}

TEST_F(PrimaryTest, AnAppOpenLoadReportsItsError) {
    ads.primary().server().setFill(false);
    std::vector<std::string> results;
    auto record = [&](std::shared_ptr<AppOpenAd> a, std::optional<AdError> e) {
        // Reading the error is sound because the loader passes one whenever it passes no advert.
        results.push_back(a ? "advert" : e->message);
    };
    primary().loadAppOpenAd("open-unit", ScreenOrientation::Portrait, {}, record);
    primary().loadAppOpenAd("", ScreenOrientation::Portrait, {}, record);
    seconds(1);
    // The empty ad unit was asked for second but answers first: its error skips the load, while
    // the other request has to wait for its latency.
    EXPECT_EQ(results, (std::vector<std::string>{"Invalid request: the ad unit id is empty.",
                                                 "No fill: the network has no ad for open-unit."}));
}

TEST_F(PrimaryTest, BannersAreScaledFromDensityIndependentUnitsToTheirPlace) {
    // Worked from the table: a MediumRectangle at density 3 is 900 x 750 pixels, so at the bottom
    // of a 1080-pixel screen its top is at 1080 - 750 = 330. The last row uses a density of 4/3 to
    // cover sizes that are not whole pixels.
    struct Case {
        AdSize size;
        AdPosition position;
        float w, h, density;
        GuiRect rect;
    } cases[] = {
        {AdSize::Banner, AdPosition::TopRight, 1280, 720, 2, {640, 0, 640, 100}},
        {AdSize::Banner, AdPosition::TopLeft, 1280, 720, 2, {0, 0, 640, 100}},
        {AdSize::Banner, AdPosition::Top, 1280, 720, 2, {320, 0, 640, 100}},
        {AdSize::Banner, AdPosition::Bottom, 1280, 720, 2, {320, 620, 640, 100}},
        {AdSize::Banner, AdPosition::BottomRight, 1280, 720, 2, {640, 620, 640, 100}},
        {AdSize::MediumRectangle, AdPosition::BottomLeft, 1280, 720, 2, {0, 220, 600, 500}},
        {AdSize::MediumRectangle, AdPosition::BottomLeft, 1920, 1080, 3, {0, 330, 900, 750}},
        {AdSize::Banner, AdPosition::TopRight, 800, 480, 480.0f / 360, {800 - 320 * 480.0f / 360, 0, 320 * 480.0f / 360, 50 * 480.0f / 360}},
    };
    for (const Case& c : cases) {
        GuiRect r = bannerRect(c.size, c.position, c.w, c.h, c.density);
        EXPECT_FLOAT_EQ(r.x, c.rect.x);
        EXPECT_FLOAT_EQ(r.y, c.rect.y);
        EXPECT_FLOAT_EQ(r.width, c.rect.width);
        EXPECT_FLOAT_EQ(r.height, c.rect.height);
    }
    EXPECT_FLOAT_EQ(adDensity(), 2);  // the headless screen is 1280 x 720
}

TEST_F(PrimaryTest, ABannerIsDrawnWhileShownAndLoadedAndKeepsItsAdvertWhenHidden) {
    auto banner = primary().createBanner("banner-unit", AdSize::Banner, AdPosition::TopRight);
    banner->show();
    frames(1);
    EXPECT_TRUE(primary().bannersOnScreen().empty());  // not loaded yet
    banner->loadAd({});
    seconds(1);
    ASSERT_EQ(primary().bannersOnScreen().size(), 1u);
    // Which house advert was found depends on the load, so the expected text is built from the one
    // the banner holds.
    std::string text = HouseAds::catalogue().at(*banner->advert()).title + " - play now";
    EXPECT_TRUE(drawn(text));
    banner->hide();
    frames(1);
    EXPECT_TRUE(banner->isLoaded());
    EXPECT_FALSE(drawn(text));
    banner->show();
    frames(1);
    EXPECT_TRUE(drawn(text));
    // The network keeps only a weak pointer to the banner, so this really is the last owner.
    banner.reset();  // a banner goes with its last handle
    frames(1);
    EXPECT_FALSE(drawn(text));
}

TEST_F(PrimaryTest, AHandleLetGoOfHearsNothingMore) {
    auto ad = primary().createRewarded("rewarded-unit");
    listen(*ad);
    ad->loadAd({});
    // Let go while the load is still under way; its answer then finds no advert to lock and is
    // dropped.
    ad.reset();
    seconds(1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(PrimaryTest, EveryHandlerSubscribedHearsEachNotificationOnce) {
    auto ad = loadedRewarded();
    int first = 0, second = 0;
    // loadedRewarded has already subscribed a note to this event, so these two handlers must be
    // added beside it, not replace it or each other.
    ad->rewardEarned.subscribe([&](const Reward&) { ++first; });
    ad->rewardEarned.subscribe([&](const Reward&) { ++second; });
    ad->show();
    EXPECT_EQ(ads.overlay().finish(), std::nullopt);
    frames(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// Which of forty loads at half fill found an advert, in one run of its own.
std::vector<bool> fortyLoads(std::uint32_t seed) {
    Engine engine;
    AdServices ads(engine, seed, {{0.5, 0.5}, {0.5, 0.5}});
    engine.addModule(&ads);
    // Keeps the adverts alive until their loads are in; one let go of earlier would never receive
    // its answer.
    std::vector<std::shared_ptr<InterstitialAd>> handles;
    for (int i = 0; i < 40; ++i) {
        handles.push_back(ads.primary().createInterstitial("inter-unit"));
        handles.back()->loadAd({});
    }
    // Sixty frames make one second, past the longest load of 0.5 * 1.5 = 0.75 s, so an advert
    // still empty afterwards found nothing rather than being late.
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);
    std::vector<bool> found;
    for (auto& h : handles) found.push_back(h->isLoaded());
    return found;
}

TEST(PrimaryRuns, TheSameSeedFindsTheSameAdvertsAndAnotherSeedOthers) {
    std::vector<bool> a = fortyLoads(11), b = fortyLoads(11), c = fortyLoads(12);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    long filled = std::count(a.begin(), a.end(), true);
    // The bounds are wide on purpose: 20 of 40 is the expected count, and anything from 9 to 31
    // passes.
    EXPECT_GT(filled, 8);  // about half, nowhere near none or all
    EXPECT_LT(filled, 32);
}

}  // namespace
}  // namespace tillmark
