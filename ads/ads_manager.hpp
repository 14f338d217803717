#pragma once
// The ad manager: the one place the game asks for adverts. It survives scene
// loads.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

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

}  // namespace tillmark
