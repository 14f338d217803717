#include "ads/timed_unlocks.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/host/console.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

constexpr double kFrame = 1.0 / 60;

TEST(LivesCounter, TimeLeftReadsAsMinutesAndSecondsUpToAnHour) {
    struct Case {
        double seconds;
        bool simple;
        const char* text;
    };
    const Case cases[] = {
        {1800, false, "30:00"},
        {1799.99, false, "29:59"},  // fractions are cut off
        {59, false, "00:59"},
        {0, false, "00:00"},
        {-0.01, false, "00:00"},  // a frame past the end
        {3600, false, "00:00"},   // exactly an hour: no hour digit
        {3599.5, false, "59:59"},
        {3661, false, "01:01:01"},
        {9000, false, "02:30:00"},
        {3 * 3600, true, ">3 hr"},
        {3600 + 29 * 60, true, ">1 hr"},
        {3600 + 31 * 60, true, ">2 hr"},
        {2 * 3600 + 30 * 60, true, ">2 hr"},  // halves go to the even hour
        {3 * 3600 + 30 * 60, true, ">4 hr"},
        {3600, true, "00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(LivesCounter::formatTimeLeft(c.seconds, c.simple), c.text) << c.seconds;
}

// Runs console lines in a run of the game's scenes.
class TimedUnlocks : public ::testing::Test {
protected:
    void SetUp() override {
        resetProcessStatics();
        data = std::filesystem::temp_directory_path() / ("tillmark_timed_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
    }
    void TearDown() override { std::filesystem::remove_all(data); }

    // One run of the game: the script's lines, then the run ends, as when the
    // player closes the game.
    std::string run(const std::string& script) {
        resetProcessStatics();
        GameHost host({data.string(), "", 0, {}});
        std::ostringstream out;
        Console console(host, kFrame, out);
        console.setLevelNumber(&GuiManagers::lvlNumber);
        std::istringstream in(script);
        EXPECT_EQ(console.run(in, "timed_unlocks"), 0) << out.str();
        return out.str();
    }

    std::filesystem::path data;
};

// Two vehicles unlocked ten minutes apart, then the game closed: at the next
// start each timer reads its own state, so the first relocks ten minutes
// before the second. (With the keys they once shared, both would read the
// state of whichever saved last.)
TEST_F(TimedUnlocks, EachTimerKeepsItsOwnStateAcrossARestart) {
    run(R"(
network primary fill on
load AdvertTest
seconds 3
set pref int TRACTOR3 10
call testadscallingz.rewarded
frames 2
advert finish
advert close
frames 2
expect pref TRACTOR_lock3 == 10
app pause
clock advance 600
app resume
seconds 3
set pref int TRACTOR7 10
call testadscallingz.rewarded
frames 2
advert finish
advert close
frames 2
expect pref TRACTOR_lock7 == 10
)");
    // The next start, 25 minutes after the first video (a run's own clock
    // starts at the computer's time, and this one took no real time).
    run(R"(
clock advance 1500
load AdvertTest
frames 2
expect field LivesManagerNEW3.lives == 0
expect field LivesManagerNEW3.secondsToNextLife > 290
expect field LivesManagerNEW3.secondsToNextLife < 310
expect field LivesManagerNEW7.lives == 0
expect field LivesManagerNEW7.secondsToNextLife > 895
expect field LivesManagerNEW7.secondsToNextLife < 915
expect field LivesManagerNEW11.lives == 1
app pause
clock advance 360
app resume
frames 1
expect field LivesManagerNEW3.lives == 1
expect pref TRACTOR_lock3 == 10
expect field LivesManagerNEW7.lives == 0
expect pref TRACTOR_lock7 == 10
expect text /Canvas/Slot7/Lives == "0"
)");
    // Half an hour after the second video, the game starts with 7's time up:
    // its garage slot locks at once.
    run(R"(
clock advance 2500
load AdvertTest
frames 2
expect field LivesManagerNEW7.lives == 1
expect pref TRACTOR_lock7 == 0
expect pref callbuy == "false"
expect text /Canvas/Slot7/Time == "WATCH VIDEO"
expect active /Canvas/Slot7/WatchVideo == true
)");
}

// Data saved before the timers had keys of their own: every timer starts
// from the shared state, then keeps its own.
TEST_F(TimedUnlocks, ATimerWithoutStateOfItsOwnReadsTheSharedKeys) {
    {
        PrefsStore store((data / "prefs.db").string());
        store.setInt(keys::maxLives, 1);
        store.setInt(keys::lives, 0);
        store.setString(keys::livesRecoveryTime, std::to_string(toTicks(toLocal(WallClock::systemNow()))));
        store.setString(keys::infiniteLivesStartTime, "0");
        store.setInt(keys::infiniteLivesMinutes, 0);
        store.setInt(keys::livesManagerKey("LivesManagerNEW5", keys::lives), 1);
        store.setInt(keys::livesManagerKey("LivesManagerNEW5", keys::maxLives), 1);
        store.setString(keys::livesManagerKey("LivesManagerNEW5", keys::livesRecoveryTime), "0");
    }
    run(R"(
load AdvertTest
frames 2
expect field LivesManagerNEW2.lives == 0
expect field LivesManagerNEW2.secondsToNextLife > 1790
expect field LivesManager.lives == 0
expect field LivesManagerNEW5.lives == 1
expect pref Velmora.LivesManagerNEW2.Lives == 0
app pause
clock advance 1800
app resume
expect field LivesManagerNEW2.lives == 1
expect pref Velmora.LivesManagerNEW2.Lives == 1
expect pref Velmora.Common.Lives == 0
)");
}

TEST_F(TimedUnlocks, TheStoredTimesAreTickCountsOfTheLocalClock) {
    run(R"(
load AdvertTest
frames 2
call Consume_Add_LifeNew7.consume_life
)");
    PrefsStore store((data / "prefs.db").string());
    auto ticks = parseTicks(store.getString(keys::livesManagerKey("LivesManagerNEW7", keys::livesRecoveryTime)));
    ASSERT_TRUE(ticks);
    auto age = toLocal(WallClock::systemNow()) - fromTicks(*ticks);
    EXPECT_LT(std::chrono::abs(age), std::chrono::seconds(60));
    EXPECT_EQ(store.getString(keys::livesManagerKey("LivesManagerNEW7", keys::infiniteLivesStartTime)), "0");
    EXPECT_EQ(store.getInt(keys::livesManagerKey("LivesManagerNEW7", keys::lives), -1), 0);
}

// Each of the nineteen panels follows its own vehicle's timer and keys.
TEST_F(TimedUnlocks, EverySlotPanelUnlocksAndRelocksItsOwnVehicle) {
    GameHost host({"", "", 0, {}});
    Engine& engine = host.engine();
    for (int n = 1; n <= 20; ++n) {
        if (!keys::isVehicleNumber(n)) continue;
        SCOPED_TRACE(n);
        const std::string suffix = n == 1 ? "" : std::to_string(n);
        const ClassInfo* managerClass = ScriptRegistry::instance().find("LivesManagerNEW" + suffix);
        const ClassInfo* panelClass = ScriptRegistry::instance().find("Consume_Add_LifeNew" + suffix);
        ASSERT_TRUE(managerClass && panelClass);
        GameObject& o = engine.createObject("Slot" + suffix);
        o.attach(managerClass->create(), managerClass->name);
        auto& panel = static_cast<VehicleUnlockPanel&>(o.attach(panelClass->create(), panelClass->name));
        GameObject& video = engine.createObject("Video", &o);
        GameObject& unlocked = engine.createObject("Unlocked", &o);
        panel.videicon = &video;
        panel.Unlockedbtn = &unlocked;
        engine.frame(kFrame);

        LivesCounter* timer = vehicleLivesManager(n);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(&timer->gameObject(), &o);
        EXPECT_EQ(timer->lives, 1);
        panel.REWARDEDVIDEO();
        EXPECT_EQ(Prefs::getInt(keys::rewardFlagKey(n)), 10);
        // What the reward pays for this slot.
        timer->ConsumeLife();
        Prefs::setInt(keys::timedUnlockKey(n), 10);
        engine.frame(kFrame);
        EXPECT_FALSE(video.activeSelf());
        EXPECT_TRUE(unlocked.activeSelf());
        Prefs::setString(keys::callbuy, "true");
        timer->GiveOneLife();
        engine.frame(kFrame);
        EXPECT_EQ(Prefs::getInt(keys::timedUnlockKey(n)), 0);
        EXPECT_EQ(Prefs::getString(keys::callbuy), "false");
        EXPECT_TRUE(video.activeSelf());
        EXPECT_FALSE(unlocked.activeSelf());
    }
}

TEST_F(TimedUnlocks, AFailedSaveIsLoggedAndTheTimerKeepsItsState) {
    LogCapture log;
    // A store whose file cannot be made: every flush fails.
    GameHost host({"", "", 0, {}});
    PrefsStore broken("/proc/tillmark-no-such-folder/prefs.db");
    Prefs::setStore(&broken);
    GameObject& o = host.engine().createObject("Timer");
    auto& timer = o.addComponent<LivesManagerNEW4>();
    host.engine().frame(kFrame);
    EXPECT_TRUE(timer.ConsumeLife());
    EXPECT_EQ(timer.lives, 0);
    EXPECT_TRUE(log.containsError("Could not save LivesManagerNEW4 preferences: the preferences file"));
    Prefs::setStore(&host.prefs());
}

// The alert fades out each time it is shown, the second time too.
TEST(LifeAlert, FadesOutEachTimeItIsShown) {
    GameHost host({"", "", 0, {}});
    GameObject& o = host.engine().createObject("Alert");
    auto& image = o.addComponent<Image>();
    o.addComponent<LIFEALERT>().FadeOutSpeed = 2;
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        o.setActive(true);
        host.engine().frame(0.1);
        host.engine().frame(0.1);
        EXPECT_TRUE(image.enabled());
        EXPECT_GT(image.color.a, 0.5f);
        EXPECT_LT(image.color.a, 1);
        EXPECT_EQ(image.color.r, 1);
        for (int i = 0; i < 10; ++i) host.engine().frame(0.1);
        EXPECT_FALSE(image.enabled());
        EXPECT_EQ(image.color.a, 0);
        o.setActive(false);
        host.engine().frame(0.1);
    }
}

}  // namespace
}  // namespace tillmark
