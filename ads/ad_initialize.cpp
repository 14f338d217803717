/*
 * Resets the time scale on every awake, then on the first one sets the ad manager up and schedules
 * its two banners.
 */
#include "ads/ad_initialize.hpp"

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

void adInitialize::awake() {
    Time::setTimeScale(1);
    if (!initializeOnce) return;
    initializeOnce = false;
    // The unit ids go in first: each init call below creates its advert with the id the manager
    // holds at that moment, so a later write would reach only adverts made afterwards.
    withAds([this](AdsManager& a) {
        a.interId = InterstitialId;
        a.rewardedId = rewardedVideoId;
        a.bannerIdfirst = bannarid1;
        a.initBannerMedium();
        a.initBannerTopRight();
        a.initPrimaryInterstitial();
        a.initrewardedeVideo();
    });
    // A request to open the menu at its level list left from the last run is void.
    Prefs::setInt(keys::completNext, keys::kConsumed);
    invokeAfter(kBannerDelay, &adInitialize::showStartupBanners);
}

void adInitialize::showStartupBanners() {
    withAds([](AdsManager& a) {
        a.showBannerTopRight();
        a.showBannerMediums();
    });
}

void adInitialize::describe(ClassBuilder<adInitialize>& c) {
    c.field("InterstitialId", &adInitialize::InterstitialId)
        .field("rewardedVideoId", &adInitialize::rewardedVideoId)
        .field("bannarid1", &adInitialize::bannarid1)
        .method("showStartupBanners", &adInitialize::showStartupBanners);
}

TILLMARK_REGISTER(adInitialize);

}  // namespace tillmark
