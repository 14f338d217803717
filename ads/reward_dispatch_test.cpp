/*
 * Calls the ad manager's reward handlers directly, after writing pending flags to the prefs, and
 * checks what is paid, in which order and what stays behind. The fixture loads the AdvertTest
 * scene for each test and takes its AdsManager. To see the order from inside a dispatch, the first
 * test binds the timers' change events to a probe script; the other tests compare stored keys, the
 * active scene or the garage found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "ads/timed_unlocks.hpp"
#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

// Hears the timers' lives change during a dispatch, with what the store held then.
class DispatchProbe : public Script {
public:
    struct Heard {
        int timer;  // vehicle number, 0 for the wheel's
        int totalCash;
        int decal;
    };
    void heard(int timer) {
        // Reads the store during the call, so each entry shows which rewards had been paid by that
        // moment.
        calls.push_back({timer, Prefs::getInt(keys::totalCash), Prefs::getInt(keys::decalKey(5))});
    }
    static void describe(ClassBuilder<DispatchProbe>& c) { c.method("heard", &DispatchProbe::heard); }
    std::vector<Heard> calls;
};
// The bindings name the probe's class and method as text, so the class has to be registered.
TILLMARK_REGISTER(DispatchProbe);

namespace {

const Reward kReward{"Reward", 1};

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        resetProcessStatics();
        ASSERT_TRUE(host.loadNow("AdvertTest"));
        engine().frame(1.0 / 60);
        ads = AdsManager::Instance();
        ASSERT_NE(ads, nullptr);
    }
    Engine& engine() { return host.engine(); }

    GameHost host{{"", "", 0, {}}};
    AdsManager* ads = nullptr;
};

TEST_F(Dispatch, PaysEveryPendingFlagInItsFixedOrder) {
    auto& probe = engine().createObject("Probe").addComponent<DispatchProbe>();
    std::vector<int> vehicles;
    for (int n = 1; n <= 20; ++n) {
        if (!keys::isVehicleNumber(n)) continue;
        vehicles.push_back(n);
        // The binding carries the fixed argument n, so the probe can tell which timer called. It
        // is added after the fixture's first frame because initTimer raises the same event.
        vehicleLivesManager(n)->OnLivesChanged.push_back(
            {&probe.gameObject(), "DispatchProbe", "heard", {ArgKind::Int, n, 0, {}}});
        Prefs::setInt(keys::rewardFlagKey(n), 10);
    }
    LivesManager* wheel = LivesManager::Instance();
    // A full counter ignores GiveOneLife and raises nothing, so one spin is spent to make room for
    // the reward. It is spent before the probe is bound, which keeps this change out of the
    // recorded calls.
    ASSERT_TRUE(wheel->ConsumeLife());
    wheel->OnLivesChanged.push_back({&probe.gameObject(), "DispatchProbe", "heard", {ArgKind::Int, 0, 0, {}}});
    Prefs::setInt(keys::locktatto, 5);
    Prefs::setInt(keys::fortunwheeelcoins, 10);
    Prefs::setInt(keys::freecash, 10);
    Prefs::setInt(keys::totalCash, 100);

    ads->HandleUserEarnedReward(kReward);

    // The vehicles in number order, before anything else; the wheel after the
    // decal and before the cash.
    ASSERT_EQ(probe.calls.size(), vehicles.size() + 1);
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        EXPECT_EQ(probe.calls[i].timer, vehicles[i]);
        // Decal still 0 and cash still 100 mean that neither had been paid when this vehicle's
        // timer fired.
        EXPECT_EQ(probe.calls[i].decal, 0);
        EXPECT_EQ(probe.calls[i].totalCash, 100);
    }
    EXPECT_EQ(probe.calls.back().timer, 0);
    EXPECT_EQ(probe.calls.back().decal, 5);
    EXPECT_EQ(probe.calls.back().totalCash, 100);
    // The 100 set above plus 5000 for the free-cash flag.
    EXPECT_EQ(Prefs::getInt(keys::totalCash), 5100);
    for (int n : vehicles) {
        EXPECT_EQ(Prefs::getInt(keys::rewardFlagKey(n)), 0) << n;
        EXPECT_EQ(Prefs::getInt(keys::timedUnlockKey(n)), 10) << n;
        // The reward spent the timer's life; VehicleUnlockPanel::update keeps the vehicle unlocked
        // until that life is back.
        EXPECT_EQ(vehicleLivesManager(n)->lives, 0) << n;
    }
    EXPECT_EQ(wheel->lives, 1);
    EXPECT_TRUE(ads->CanshowAdopen);

    // A second notification for the same video finds nothing left to pay.
    ads->HandleUserEarnedReward(kReward);
    EXPECT_EQ(probe.calls.size(), vehicles.size() + 1);
    EXPECT_EQ(Prefs::getInt(keys::totalCash), 5100);
}

TEST_F(Dispatch, PaysOnlyTheDecalsAVideoUnlocks) {
    struct Case {
        int pending;
        bool paid;
    };
    // The dispatch knows the odd decals 1 to 9. Numbers 2 and 10 match none of them and stay
    // pending; 0 means that nothing is waiting.
    const Case cases[] = {{1, true}, {3, true}, {5, true}, {7, true}, {9, true}, {2, false}, {10, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        Prefs::setInt(keys::locktatto, c.pending);
        ads->HandleUserEarnedReward(kReward);
        EXPECT_EQ(Prefs::getInt(keys::locktatto), c.paid ? 0 : c.pending);
        // With 0 there is no decal whose unlock could be looked up.
        if (c.pending > 0) {
            EXPECT_EQ(keys::isDecalUnlocked(c.pending), c.paid);
        }
    }
}

TEST_F(Dispatch, ALevelSkipRaisesTheModesProgressToTheCurrentLevel) {
    struct Case {
        int mode, level, stored;
        const char* key;
        int expected;
    };
    // Mode 2 keeps its progress in "levels1", mode 6 in "levels5": the number in the key is one
    // less. Modes 0 and 7 have no progress to raise, yet the flag is still cleared and completNext
    // still raised.
    const Case cases[] = {
        {2, 4, 2, "levels1", 4},                           // the level after the current one becomes selectable
        {2, 4, 6, "levels1", 6},                           // never lowered
        {6, 8, 7, "levels5", 8},                           // no cap
        {1, 1, 0, "levels0", 1}, {0, 3, 0, "levels0", 0},  // no mode chosen: nothing changes
        {7, 3, 0, "levels6", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + std::to_string(c.mode));
        Prefs::setInt(keys::modeselectionz, c.mode);
        Prefs::setInt(c.key, c.stored);
        // Starts from 20, so the 10 expected below must come from this dispatch and not from the
        // case before.
        Prefs::setInt(keys::completNext, 20);
        Prefs::setInt(keys::freecash, 20);
        GuiManagers::lvlNumber = c.level;
        // No frame runs inside this loop, so the menu load that each skip schedules does not get
        // to replace the scene between cases.
        ads->HandleUserEarnedReward(kReward);
        EXPECT_EQ(Prefs::getInt(c.key), c.expected);
        EXPECT_EQ(Prefs::getInt(keys::freecash), 0);
        EXPECT_EQ(Prefs::getInt(keys::completNext), 10);
    }
}

TEST_F(Dispatch, TheMenuIsAskedFor26FramesAfterALevelSkip) {
    Prefs::setInt(keys::freecash, 20);
    ads->HandleUserEarnedReward(kReward);
    int frames = 0;
    // The limit of 100 ends the loop if the menu never opens; the scene check after it then fails.
    while (engine().activeScene().name == "AdvertTest" && frames < 100) {
        engine().frame(1.0 / 60);
        ++frames;
    }
    EXPECT_EQ(engine().activeScene().name, "MainMenu");
    // Asked for in the 26th frame; a background load switches at the start of
    // the fourth frame after the one that asked.
    EXPECT_EQ(frames, 26 + 4);
}

TEST_F(Dispatch, AVehicleRewardFindsTheGarage) {
    GameObject& garage = engine().createObject("Garage");
    // The dispatch looks the garage up by this tag; the object's name plays no part.
    garage.setTag("guimanager");
    Prefs::setInt(keys::rewardFlagKey(11), 10);
    ads->HandleUserEarnedReward(kReward);
    EXPECT_EQ(ads->gmanager.get(), &garage);
    EXPECT_EQ(Prefs::getInt(keys::timedUnlockKey(11)), 10);
}

TEST_F(Dispatch, ASecondaryVideoPaysOnlyWhenItsRewardedPlacementCompleted) {
    struct Case {
        const char* placement;
        ShowCompletionState state;
        bool paid;
    };
    // Only the first row meets both conditions; each of the others misses exactly one, either the
    // state or the placement.
    const Case cases[] = {{"Rewarded_Android", ShowCompletionState::Completed, true},
                          {"Rewarded_Android", ShowCompletionState::Skipped, false},
                          {"Rewarded_Android", ShowCompletionState::Unknown, false},
                          {"Interstitial_Android", ShowCompletionState::Completed, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placement) + " " + std::string(toString(c.state)));
        // Set again for each case, since a paid one clears the flag and adds 5000.
        Prefs::setInt(keys::freecash, 10);
        Prefs::setInt(keys::totalCash, 0);
        ads->OnSecondaryShowComplete(c.placement, c.state);
        EXPECT_EQ(Prefs::getInt(keys::totalCash), c.paid ? 5000 : 0);
        // An unpaid reward keeps its flag, so a later completed video can still pay it.
        EXPECT_EQ(Prefs::getInt(keys::freecash), c.paid ? 0 : 10);
    }
}

}  // namespace
}  // namespace tillmark
