#pragma once
// The start-up of the adverts, on the first scene: once per process it hands
// the primary network's ad units to the ad manager, makes the two start-up
// banners, the interstitial and the rewarded video, and shows the banners
// half a second later.
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class adInitialize : public Script {
public:
    static constexpr double kBannerDelay = 0.5;

    std::string InterstitialId = "tillmark-interstitial";
    std::string rewardedVideoId = "tillmark-rewarded";
    std::string bannarid1 = "tillmark-banner";
    static inline bool initializeOnce = true;  // for the life of the process

    void awake() override;
    void showStartupBanners();
    static void describe(ClassBuilder<adInitialize>& c);
};

}  // namespace tillmark
