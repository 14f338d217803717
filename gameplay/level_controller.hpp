#pragma once
// The level controller of the GamePlay scene: countdown, pause and settings,
// failure on time-out, completion with its cash and unlock, and the way out.
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class gameScript : public Script {
public:
    static constexpr float kLevelSeconds = 430.0f;
    static constexpr int kCompletionCash = 7000;

    Handle<GameObject> settingPanel;
    Handle<GameObject> PausePanel;
    Handle<GameObject> failedPanel;
    Handle<GameObject> completePanel;
    Handle<GameObject> completePaneltext;
    Handle<GameObject> failedPaneltext;
    Handle<GameObject> loadingpanel;
    Handle<Text> timer;
    bool onetime = false;
    bool onetimeC = false;
    bool isgameover = true;

    void start() override;
    void update() override;

    // buttons
    void setingtex();
    void close();
    void pause();
    void resumebtn();
    void restartbtn();
    void nextbtn();
    void menubtn();
    void rewardedVideo();

    void completeBGText();
    void completeBG();
    void failedBGText();
    void failedBG();
    void lateloading();
    void restartt();
    void UpdateLevelTimer(float secondsLeft);
    // Takes seconds off the countdown (a vehicle put back on the road), never below 0.
    void takeTime(float seconds);
    Sequence failedads();
    Sequence pausedbanner();

    // "Timer:MM:SS" for the seconds left.
    static std::string timerText(float secondsLeft);
    static void describe(ClassBuilder<gameScript>& c);

private:
    void unlockNextLevel();
    float totalTime = kLevelSeconds;
};

}  // namespace tillmark
