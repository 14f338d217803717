/*
 * Drives the secondary network through the ads fixture and compares, word for word and in order,
 * what a listener noted in `heard`. A typical test initialises, loads, shows, lets simulated time
 * pass with `frames` or `seconds`, then checks the list. Two frames are enough for notifications,
 * which have no latency, while loads and initialisation are given a second. The application's
 * pause and resume land in the same list, so their order against the listener's calls is checked
 * as well.
 */
#include "platform/ads/secondary_network.hpp"

#include <gtest/gtest.h>

#include "platform/ads/ads_fixture_test.hpp"

namespace tillmark {
namespace {

// A listener of every kind that notes what it hears.
class Listener : public SecondaryInitializationListener, public SecondaryLoadListener, public SecondaryShowListener {
public:
    // Keeps a reference, so the vector must outlive the listener.
    explicit Listener(std::vector<std::string>& heard) : heard_(heard) {}
    void onInitializationComplete() override { heard_.push_back("initialised"); }
    void onInitializationFailed(SecondaryInitError e, const std::string& message) override {
        heard_.push_back("init failed " + std::string(toString(e)) + ": " + message);
    }
    void onAdLoaded(const std::string& p) override { heard_.push_back("loaded " + p); }
    void onAdFailedToLoad(const std::string& p, SecondaryLoadError e, const std::string& message) override {
        heard_.push_back("load failed " + p + " " + std::string(toString(e)) + ": " + message);
    }
    void onShowFailure(const std::string& p, SecondaryShowError e, const std::string& message) override {
        heard_.push_back("show failed " + p + " " + std::string(toString(e)) + ": " + message);
    }
    void onShowStart(const std::string& p) override { heard_.push_back("start " + p); }
    void onShowClick(const std::string& p) override { heard_.push_back("click " + p); }
    void onShowComplete(const std::string& p, ShowCompletionState s) override {
        heard_.push_back("complete " + p + " " + std::string(toString(s)));
    }

private:
    std::vector<std::string>& heard_;
};

constexpr const char* kInter = SecondaryNetwork::kInterstitialPlacement;
constexpr const char* kRewarded = SecondaryNetwork::kRewardedPlacement;

class SecondaryTest : public AdsFixture {
protected:
    SecondaryNetwork& secondary() { return ads.secondary(); }
    // Leaves "initialised" in `heard`; tests that compare the whole list clear it or expect it.
    void initialise(bool testMode = false) {
        secondary().initialize("1234567", testMode, listener);
        seconds(1);
        ASSERT_TRUE(secondary().isInitialized());
    }
    // Clears `heard` after the wait, so the two "loaded" entries don't show up in what a test
    // compares.
    void loadBoth() {
        secondary().load(kInter, listener);
        secondary().load(kRewarded, listener);
        seconds(1);
        heard.clear();
    }
    std::shared_ptr<Listener> listener = std::make_shared<Listener>(heard);
};

// The rows share one network and depend on their order: two bad ids bring it back to None, the
// third row makes it Ready, and the fourth asks again when it already is.
TEST_F(SecondaryTest, InitialisationTakesTimeAndWantsANumericGameId) {
    struct Case {
        const char* gameId;
        const char* heard;
        bool initialised;
    } cases[] = {
        // A failure leaves the network as it was, so the next try starts afresh.
        {"", "init failed INVALID_ARGUMENT: \"\" is not a game id", false},
        {"50x2", "init failed INVALID_ARGUMENT: \"50x2\" is not a game id", false},
        {"5012345", "initialised", true},
        {"5012345", "initialised", true},  // once initialised, complete again
    };
    for (const Case& c : cases) {
        heard.clear();
        secondary().initialize(c.gameId, false, listener);
        frames(2);
        // Two frames are too short for the server's reply, so nothing may be heard yet. The last
        // row is exempt because a Ready network answers by notification, without latency.
        if (!secondary().isInitialized()) {
            EXPECT_TRUE(heard.empty()) << c.gameId;
        }
        seconds(1);
        EXPECT_EQ(heard, (std::vector<std::string>{c.heard})) << c.gameId;
        EXPECT_EQ(secondary().isInitialized(), c.initialised) << c.gameId;
    }
}

// The second call comes while the first is still under way, so it only joins the waiting list; one
// reply must then answer both listeners, once each.
TEST_F(SecondaryTest, EveryoneWhoAskedWhileItInitialisedHearsTheOutcome) {
    std::vector<std::string> other;
    auto second = std::make_shared<Listener>(other);
    secondary().initialize("1234567", false, listener);
    secondary().initialize("1234567", false, second);
    seconds(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"initialised"}));
    EXPECT_EQ(other, (std::vector<std::string>{"initialised"}));
}

TEST_F(SecondaryTest, LoadsNeedAKnownPlacementAndAnAdvert) {
    initialise();
    heard.clear();
    secondary().load("Banner_Android", listener);
    // The fill is read when a load is asked for, not when it is answered, so switching it off and
    // on again around one call affects that load alone.
    ads.secondary().server().setFill(false);
    secondary().load(kRewarded, listener);
    ads.secondary().server().setFill(true);
    secondary().load(kInter, listener);
    seconds(1);
    std::sort(heard.begin(), heard.end());  // loads take their own time
    // Sorted order puts "load failed" before "loaded", as a space sorts before "e", whichever
    // answer came first.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "load failed Banner_Android INVALID_ARGUMENT: no placement \"Banner_Android\"",
                         "load failed Rewarded_Android NO_FILL: no advert for placement Rewarded_Android",
                         "loaded Interstitial_Android",
                     }));
    EXPECT_TRUE(secondary().isLoaded(kInter));
    EXPECT_FALSE(secondary().isLoaded(kRewarded));
}

TEST_F(SecondaryTest, LoadingBeforeInitialisationFails) {
    secondary().load(kInter, listener);
    // No second is needed: the refusal is a notification and never goes through the latency of a
    // load.
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "load failed Interstitial_Android INITIALIZE_FAILED: the network is not initialised"}));
}

TEST_F(SecondaryTest, ShowCompleteTellsWhetherTheAdvertWasSkippedCompletedOrNeither) {
    initialise();
    auto wait = [this] { seconds(16); };
    // Each row gives the placement, what the viewer does in turn, and the state expected.
    // Finishing and then pressing back still counts as COMPLETED, because only a skip overrides
    // having watched to the end; back on its own gives UNKNOWN for the video and the picture
    // alike.
    struct Case {
        const char* placement;
        std::vector<Act> viewer;
        const char* state;
    } cases[] = {
        {kRewarded, {finish, close}, "COMPLETED"},
        {kRewarded, {wait, close}, "COMPLETED"},
        {kRewarded, {skip}, "SKIPPED"},
        {kRewarded, {back}, "UNKNOWN"},
        {kRewarded, {finish, back}, "COMPLETED"},
        {kInter, {wait, close}, "COMPLETED"},
        {kInter, {back}, "UNKNOWN"},
    };
    for (const Case& c : cases) {
        // Showing uses an advert up, so every row needs a fresh load, which also empties `heard`
        // of the previous row.
        loadBoth();
        secondary().show(c.placement, listener);
        frames(2);
        for (auto& act : c.viewer) {
            act();
            frames(1);
        }
        frames(2);
        std::string p = c.placement;
        // The listener's calls lie inside the pause: the application is paused before "start" is
        // told and resumed after "complete".
        EXPECT_EQ(heard, (std::vector<std::string>{"pause", "start " + p, "complete " + p + " " + c.state, "resume"}))
            << p << " " << c.state;
    }
}

TEST_F(SecondaryTest, APlacementIsUsedUpByShowingIt) {
    initialise();
    loadBoth();
    secondary().show(kInter, listener);
    // Checked without letting a frame pass: the advert is taken out within the call to show, not
    // when its notification arrives.
    EXPECT_FALSE(secondary().isLoaded(kInter));
    ads.overlay().dismiss();
    frames(2);
    heard.clear();
    secondary().show(kInter, listener);
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "show failed Interstitial_Android NOT_READY: placement Interstitial_Android is not ready"}));
}

TEST_F(SecondaryTest, ShowingOverAnotherAdvertFails) {
    initialise();
    loadBoth();
    secondary().show(kRewarded, listener);
    // Asked before any frame has passed: the first advert already holds the screen, although
    // "start" has not been heard yet. The refusal is queued behind the first show's notifications
    // and so comes last.
    secondary().show(kInter, listener);
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "pause",
                         "start Rewarded_Android",
                         "show failed Interstitial_Android ALREADY_SHOWING: another advert is on screen",
                     }));
    EXPECT_TRUE(secondary().isLoaded(kInter));  // kept for later
}

TEST_F(SecondaryTest, ShowingBeforeInitialisationOrAnUnknownPlacementFails) {
    secondary().show(kRewarded, listener);
    frames(2);
    initialise();
    // Has to follow initialisation, since the state is checked before the placement and would
    // otherwise answer NOT_INITIALIZED again.
    secondary().show("Banner_Android", listener);
    frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "show failed Rewarded_Android NOT_INITIALIZED: the network is not initialised",
                         "initialised",
                         "show failed Banner_Android INVALID_ARGUMENT: no placement \"Banner_Android\"",
                     }));
}

TEST_F(SecondaryTest, TestModeMarksTheAdverts) {
    // The mode is given once here and applies to adverts shown later; neither load nor show takes
    // it.
    initialise(true);
    loadBoth();
    secondary().show(kInter, listener);
    frames(1);
    EXPECT_TRUE(drawn("Test ad"));
}

TEST_F(SecondaryTest, AListenerThatIsGoneHearsNothing) {
    initialise();
    secondary().load(kInter, listener);
    // Drops the only owner while the load is still on its way; the network's weak pointer doesn't
    // keep the listener alive.
    listener.reset();
    seconds(1);
    EXPECT_TRUE(secondary().isLoaded(kInter));  // the advert came all the same
    std::vector<std::string> before = heard;
    // The temporary is destroyed at the end of this statement, before the start can be delivered.
    secondary().show(kInter, std::make_shared<Listener>(heard));  // gone at once
    seconds(6);
    EXPECT_EQ(ads.overlay().close(), std::nullopt);
    frames(2);
    // Pausing and resuming belong to the network, not the listener, so they happen even when
    // "start" and "complete" have nobody to go to.
    EXPECT_EQ(heard.size(), before.size() + 2);  // only the pause and the resume
}

}  // namespace
}  // namespace tillmark
