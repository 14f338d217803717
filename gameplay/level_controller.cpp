/*
 * Runs one level from the countdown to the way out. update() either takes the completion flag from
 * the prefs or counts totalTime down, and both outcomes go through the same two steps: a caption
 * at once, then a panel two seconds later. The prefs carry the signals shared with other scripts,
 * so start() resets fieldRipe and faileddd before the countdown begins. The button handlers switch
 * panels and the time scale and, on the ways out, load a scene after a delay.
 */
#include "gameplay/level_controller.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

namespace {
constexpr double kResultDelay = 2.0;
constexpr double kRestartDelay = 4.0;
constexpr double kLeaveDelay = 5.0;
constexpr int kTopLevelIndex = 7;
constexpr int kInterstitialFrames = 5;  // shown once the counter exceeds this
constexpr int kBannerFrames = 10;

// Cash and the level number stop at the end of the int range instead of
// wrapping round to negative.
int saturatingAdd(int a, int b) {
    // A sum can overflow only in the direction of b, so b's sign picks the limit: 2147483000 +
    // 7000 gives 2147483647.
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// Other modes give null, on which unlockNextLevel() sends no event.
const char* modeEvent(int mode) {
    switch (mode) {
        case 1: return "modeonelvl";
        case 2: return "modetwolvl";
        case 3: return "modethreelvl";
        case 4: return "modefourlvl";
        default: return nullptr;
    }
}
}  // namespace

void gameScript::start() {
    Time::setTimeScale(1);
    Prefs::setString(keys::pausedgame, "no");
    // True means the completion cash is still to be paid; completeBG() clears it with the payment.
    isgameover = true;
    // Left raised from an earlier run, this flag would hold the countdown still.
    Prefs::setInt(keys::fieldRipe, keys::kConsumed);
    Prefs::setInt(keys::faileddd, keys::kConsumed);
    onetime = false;
    onetimeC = false;
    setActive(loadingpanel, false);
}

void gameScript::takeTime(float seconds) { totalTime = std::max(0.0f, totalTime - seconds); }

void gameScript::update() {
    // Lowering the flag as it is taken makes one raise count once. onetimeC then shuts off both
    // the countdown and the time-out below.
    if (Prefs::getInt(keys::completeBG) == keys::kRaised) {
        Prefs::setInt(keys::completeBG, keys::kConsumed);
        completeBGText();
        onetimeC = true;
    }
    float t = totalTime;
    // While a prompt keeps fieldRipe raised and time is left, neither branch runs and the clock
    // stands still. With 0.01 s left and a 0.02 s frame, totalTime becomes -0.01 and the time-out
    // follows on the next update.
    if (t > 0 && !onetimeC && Prefs::getInt(keys::fieldRipe) == keys::kConsumed) {
        totalTime = t - static_cast<float>(Time::deltaTime());
        UpdateLevelTimer(totalTime);
        return;
    }
    if (t <= 0 && !onetimeC) {
        totalTime = 0;
        Prefs::setInt(keys::faileddd, keys::kRaised);
        // faileddd is raised again at each update after the time-out; onetime keeps the caption,
        // sound and event to a single run.
        if (!onetime) {
            onetime = true;
            UpdateLevelTimer(0);
            failedBGText();
        }
    }
}

std::string gameScript::timerText(float secondsLeft) {
    // The last counted frame can step just below zero; it reads as zero rather
    // than as minus one minute.
    if (secondsLeft < 0) secondsLeft = 0;
    int minutes = static_cast<int>(std::floor(secondsLeft / 60.0f));
    int secs = static_cast<int>(std::nearbyint(std::fmod(secondsLeft, 60.0f)));  // ties to even
    // 119.6 s splits into 1 minute and 59.6 s, which rounds to 60; the carry gives 02:00 instead
    // of 01:60.
    if (secs == 60) {
        secs = 0;
        minutes += 1;
    }
    // Written out by hand: this runs every frame, and printf is the dearest
    // part of it.
    char buf[32] = "Timer:";
    // Starts right after the six characters of the prefix. The string is built from the pointer
    // range, so no closing zero is written.
    char* at = buf + 6;
    // Pads to two digits but doesn't cut: 100 minutes would take three.
    auto twoDigits = [&](int v) {
        if (v < 10) *at++ = '0';
        at = std::to_chars(at, buf + sizeof buf - 1, v).ptr;
    };
    twoDigits(minutes);
    *at++ = ':';
    twoDigits(secs);
    return std::string(buf, at);
}

void gameScript::UpdateLevelTimer(float secondsLeft) {
    if (Text* label = timer.get()) label->text = timerText(secondsLeft);
}

void gameScript::completeBGText() {
    setActive(completePaneltext, true);
    invokeAfter(kResultDelay, &gameScript::completeBG);
    withSound([](Bgsoundscript& s) { s.completedsoundplayed(); });
}

void gameScript::completeBG() {
    setActive(completePaneltext, false);
    setActive(completePanel, true);
    // describe() also offers this method by name; the flag keeps a second call from paying again.
    if (isgameover) {
        isgameover = false;
        Prefs::setInt(keys::totalCash, saturatingAdd(Prefs::getInt(keys::totalCash), kCompletionCash));
    }
    unlockNextLevel();
    startSequence(pausedbanner());
}

void gameScript::unlockNextLevel() {
    int mode = Prefs::getInt(keys::modeselectionz);
    auto key = keys::modeProgressKey(mode);
    if (!key) return;
    int level = GuiManagers::lvlNumber;
    // Replaying an old level changes nothing: with 3 stored, finishing level 2 returns here, while
    // finishing level 4 stores 4 and adds 5 to the score.
    if (Prefs::getInt(*key) >= level) return;
    Prefs::setInt(*key, level);
    Prefs::setInt(keys::Completedscore, Prefs::getInt(keys::Completedscore) + 5);
    if (Prefs::getInt(*key) > kTopLevelIndex) Prefs::setInt(*key, kTopLevelIndex);
    if (const char* event = modeEvent(mode)) sendLevelEvent(event, level);
}

void gameScript::failedBGText() {
    setActive(failedPaneltext, true);
    invokeAfter(kResultDelay, &gameScript::failedBG);
    withSound([](Bgsoundscript& s) { s.failedsoundplayed(); });
    sendLevelEvent("failedlvl");
}

void gameScript::failedBG() {
    setActive(failedPaneltext, false);
    setActive(failedPanel, true);
    startSequence(failedads());
    startSequence(pausedbanner());
}

// Serves pause() as well as the failed screen. Its frame count is below the banner's, so the
// interstitial is asked for first.
Sequence gameScript::failedads() { return adAfterFrames(kInterstitialFrames, &AdsManager::ShowInterstitialAd); }

Sequence gameScript::pausedbanner() { return adAfterFrames(kBannerFrames, &AdsManager::showBannerMediums); }

void gameScript::setingtex() {
    setActive(settingPanel, true);
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
    // On level 1 the game runs on behind the settings panel; from level 2 it freezes until close()
    // sets the scale back.
    if (GuiManagers::lvlNumber > 1) {
        Time::setTimeScale(0);
        withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
    }
    sendLevelEvent("settingss");
}

void gameScript::close() {
    Time::setTimeScale(1);
    setActive(settingPanel, false);
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
}

void gameScript::pause() {
    startSequence(failedads());
    startSequence(pausedbanner());
    setActive(PausePanel, true);
    // The pref reads "done" while paused and "no" while running; resumebtn() and start() put it
    // back.
    Prefs::setString(keys::pausedgame, "done");
    Time::setTimeScale(0);
    withSound([](Bgsoundscript& s) { s.ringclickplayed(); });
    sendLevelEvent("paused");
}

void gameScript::resumebtn() {
    Prefs::setString(keys::pausedgame, "no");
    Time::setTimeScale(1);
    setActive(PausePanel, false);
    withSound([](Bgsoundscript& s) { s.ringclickplayed(); });
    withAds([](AdsManager& a) { a.hideBannerMedium(); });
}

void gameScript::restartbtn() {
    // The pause screen leaves the scale at 0, under which the four-second delay would not run out.
    Time::setTimeScale(1);
    setActive(loadingpanel, true);
    invokeAfter(kRestartDelay, &gameScript::restartt);
    withSound([](Bgsoundscript& s) { s.ringclickplayed(); });
    withAds([](AdsManager& a) { a.hideBannerMedium(); });
}

void gameScript::nextbtn() {
    Prefs::setInt(keys::completNext, keys::kRaised);
    setActive(loadingpanel, true);
    // The level number moves on at once, not with the load, so scripts reading it during the
    // five-second wait already see the next level.
    GuiManagers::lvlNumber = saturatingAdd(GuiManagers::lvlNumber, 1);
    // From a frozen screen the delayed load would never come due.
    Time::setTimeScale(1);
    invokeAfter(kLeaveDelay, &gameScript::lateloading);
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
    withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

void gameScript::menubtn() {
    // Both this and nextbtn() load MainMenu; they differ in the flag they leave raised in the
    // prefs.
    Prefs::setInt(keys::garagego, keys::kRaised);
    setActive(loadingpanel, true);
    Time::setTimeScale(1);
    invokeAfter(kLeaveDelay, &gameScript::lateloading);
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
    withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

void gameScript::rewardedVideo() {
    // Lowered before the video is asked for, so a flag found raised later was raised after this
    // press.
    Prefs::setInt(keys::freecash, keys::kConsumed);
    withAds([](AdsManager& a) { a.RewardedvideoAD(); });
    withSound([](Bgsoundscript& s) { s.ringclickplayed(); });
}

void gameScript::lateloading() { SceneManager::loadScene("MainMenu"); }
void gameScript::restartt() { SceneManager::loadScene("GamePlay"); }

void gameScript::describe(ClassBuilder<gameScript>& c) {
    c.field("settingPanel", &gameScript::settingPanel)
        .field("PausePanel", &gameScript::PausePanel)
        .field("failedPanel", &gameScript::failedPanel)
        .field("completePanel", &gameScript::completePanel)
        .field("completePaneltext", &gameScript::completePaneltext)
        .field("failedPaneltext", &gameScript::failedPaneltext)
        .field("loadingpanel", &gameScript::loadingpanel)
        .field("totalTime", &gameScript::totalTime)
        .field("timer", &gameScript::timer)
        .field("onetime", &gameScript::onetime)
        .field("onetimeC", &gameScript::onetimeC)
        .field("isgameover", &gameScript::isgameover);
    c.method("setingtex", &gameScript::setingtex)
        .method("close", &gameScript::close)
        .method("pause", &gameScript::pause)
        .method("resumebtn", &gameScript::resumebtn)
        .method("restartbtn", &gameScript::restartbtn)
        .method("nextbtn", &gameScript::nextbtn)
        .method("menubtn", &gameScript::menubtn)
        .method("rewardedVideo", &gameScript::rewardedVideo)
        .method("completeBGText", &gameScript::completeBGText)
        .method("completeBG", &gameScript::completeBG)
        .method("failedBGText", &gameScript::failedBGText)
        .method("failedBG", &gameScript::failedBG)
        .method("lateloading", &gameScript::lateloading)
        .method("restartt", &gameScript::restartt)
        .method("UpdateLevelTimer", &gameScript::UpdateLevelTimer);
}

TILLMARK_REGISTER(gameScript);

}  // namespace tillmark
