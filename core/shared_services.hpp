#pragma once
// The access points every screen uses: the current level, the sound-effects
// singleton, the ad manager and the analytics service.
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

// The main-menu controller; its static level number lives for the whole run.
class GuiManagers : public Script {
public:
    static inline int lvlNumber = 0;  // 1-based level being played; 0 at start
    static void describe(ClassBuilder<GuiManagers>&) {}
};

// Short sound effects, each played once on top of whatever is playing.
class Bgsoundscript : public SingletonScript<Bgsoundscript> {
public:
    void awake() override { claimSingleton(); }
    void clicksoundplay();
    void ringclickplayed();
    void completedsoundplayed();
    void failedsoundplayed();
    static void describe(ClassBuilder<Bgsoundscript>& c);
};

// Advert requests. A caller never learns whether an advert was shown.
class AdsManager : public SingletonScript<AdsManager> {
public:
    void awake() override { claimSingleton(); }
    void ShowInterstitialAd();
    void showSecondaryInterstitial();
    void RewardedvideoAD();
    void showBannerTopRight();
    void showBannerTopLeft();
    void showBannerTopCenter();
    void showBannerBottomRight();
    void showBannerBottomLeft();
    void showBannerBottomCenter();
    void showBannerMediums();
    void hideBannertopRight();
    void hideBannertopLeft();
    void hideBannertopCentre();
    void hideBannerbottomRight();
    void hideBannerbottomLeft();
    void hideBannerbottomCentre();
    void hideBannerMedium();
    static void describe(ClassBuilder<AdsManager>& c);
};

// Waits one frame at a time and asks for the advert once more than `frames`
// waits have passed (the counter-of-frames sequences of the game's screens).
Sequence adAfterFrames(int frames, void (AdsManager::*request)());

// Records a custom event whose "levels" parameter is the current level.
void sendLevelEvent(const std::string& name);
void sendLevelEvent(const std::string& name, int levels);

// Calls on the singletons that are harmless when a scene has none.
template <class F>
void withSound(F&& f) {
    if (Bgsoundscript* s = Bgsoundscript::Instance()) f(*s);
}
template <class F>
void withAds(F&& f) {
    if (AdsManager* a = AdsManager::Instance()) f(*a);
}

}  // namespace tillmark
