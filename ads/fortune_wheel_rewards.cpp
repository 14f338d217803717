/*
 * Switches the menu to the fortune wheel and back, keeps the spin button in step with the spins
 * left, and pays what the sectors are wired to. The camera script reads the count from
 * LivesManager each frame and spends one spin through clickcounter. The extra-spin video only
 * raises a flag and asks for the video; the reward dispatch gives the spin later. Sector payouts
 * go through pay to addCash.
 */
#include "ads/fortune_wheel_rewards.hpp"

#include "ads/cash.hpp"
#include "ads/timed_unlocks.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"

namespace tillmark {

// Puts the menu view in front whatever state the scene's objects start in; the extra-spin offer
// stays hidden until update has looked at the spins left.
void switchcamera::start() {
    setActive(maincam, true);
    setActive(maincanvus, true);
    setActive(fortunecam, false);
    setActive(furtunecanvus, false);
    setActive(furtunecanvus2, false);
    setActive(rewardedspin, false);
}

void switchcamera::fortunewheelopen() {
    setActive(maincam, false);
    setActive(maincanvus, false);
    setActive(fortunecam, true);
    setActive(furtunecanvus, true);
    setActive(furtunecanvus2, true);
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
}

void switchcamera::closefortunewheelopen() {
    setActive(maincam, true);
    setActive(maincanvus, true);
    setActive(fortunecam, false);
    setActive(furtunecanvus, false);
    setActive(furtunecanvus2, false);
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
    // Below level 2, closing the wheel shows no interstitial and sends no level event; from
    // lvlNumber 2 on it does both.
    if (GuiManagers::lvlNumber < 2) return;
    withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
    sendLevelEvent("fortunewheelNextlvl");
}

void switchcamera::clickcounter() {
    // The result is not needed: at zero spins ConsumeLife changes nothing, and update disables the
    // button.
    if (LivesManager* spins = LivesManager::Instance()) spins->ConsumeLife();
}

void switchcamera::update() {
    LivesManager* spins = LivesManager::Instance();
    if (!spins) return;
    const std::string count = spins->LivesText();
    if (spinwheeltext) spinwheeltext->text = count;
    if (spinwheeltextMAINMENU) spinwheeltextMAINMENU->text = count;
    // Infinite spins ("∞") are spins left.
    bool spinsLeft = spins->HasInfiniteLives() || spins->lives > 0;
    if (Button* spin = SpinBtn.get()) spin->interactable = spinsLeft;
    // The offer is the button's opposite: at 0 spins the button is off and the video is offered,
    // at 1 or more the other way round.
    setActive(rewardedspin, !spinsLeft);
}

void switchcamera::describe(ClassBuilder<switchcamera>& c) {
    c.field("maincam", &switchcamera::maincam)
        .field("maincanvus", &switchcamera::maincanvus)
        .field("fortunecam", &switchcamera::fortunecam)
        .field("furtunecanvus", &switchcamera::furtunecanvus)
        .field("furtunecanvus2", &switchcamera::furtunecanvus2)
        .field("SpinBtn", &switchcamera::SpinBtn)
        .field("rewardedspin", &switchcamera::rewardedspin)
        .field("spinwheeltext", &switchcamera::spinwheeltext)
        .field("spinwheeltextMAINMENU", &switchcamera::spinwheeltextMAINMENU)
        .method("fortunewheelopen", &switchcamera::fortunewheelopen)
        .method("closefortunewheelopen", &switchcamera::closefortunewheelopen)
        .method("clickcounter", &switchcamera::clickcounter);
}

void rewardedspin::REWARDEDVIDEO() { askForExtraSpin(); }

void rewardedspin::describe(ClassBuilder<rewardedspin>& c) { c.method("REWARDEDVIDEO", &rewardedspin::REWARDEDVIDEO); }

// Logs before paying, so a landing leaves its line even when the clamp in addCash keeps the total
// unchanged.
void TestEvent::pay(int cash) {
    Log::info("Hit Event " + std::to_string(cash));
    addCash(cash);
}

// Shares the "Hit Event" prefix of the paying sectors, so it counts as a landing in the log, but
// adds no cash.
void TestEvent::HitEvent_2500000() { Log::info("Hit Event 2 500 000"); }
void TestEvent::TestEvent_1() { Log::info("Test Event _1"); }
void TestEvent::ResultEvent() { Log::info("Result event"); }

void TestEvent::describe(ClassBuilder<TestEvent>& c) {
    // A binding names its method as text, so each amount needs an entry of its own here; a sector
    // with a new amount needs a new line.
    c.method("HitEvent_50", &TestEvent::HitEvent<50>)
        .method("HitEvent_90", &TestEvent::HitEvent<90>)
        .method("HitEvent_100", &TestEvent::HitEvent<100>)
        .method("HitEvent_120", &TestEvent::HitEvent<120>)
        .method("HitEvent_140", &TestEvent::HitEvent<140>)
        .method("HitEvent_150", &TestEvent::HitEvent<150>)
        .method("HitEvent_160", &TestEvent::HitEvent<160>)
        .method("HitEvent_170", &TestEvent::HitEvent<170>)
        .method("HitEvent_180", &TestEvent::HitEvent<180>)
        .method("HitEvent_190", &TestEvent::HitEvent<190>)
        .method("HitEvent_200", &TestEvent::HitEvent<200>)
        .method("HitEvent_300", &TestEvent::HitEvent<300>)
        .method("HitEvent_400", &TestEvent::HitEvent<400>)
        .method("HitEvent_500", &TestEvent::HitEvent<500>)
        .method("HitEvent_600", &TestEvent::HitEvent<600>)
        .method("HitEvent_1000", &TestEvent::HitEvent<1000>)
        .method("HitEvent_2500000", &TestEvent::HitEvent_2500000)
        .method("TestEvent_1", &TestEvent::TestEvent_1)
        .method("ResultEvent", &TestEvent::ResultEvent);
}

TILLMARK_REGISTER(switchcamera);
TILLMARK_REGISTER(rewardedspin);
TILLMARK_REGISTER(TestEvent);

}  // namespace tillmark
