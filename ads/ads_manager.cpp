#include "ads/ads_manager.hpp"

#include "platform/services/request_log.hpp"

namespace tillmark {

namespace {
void ad(const char* op) { RequestLog::instance().record("ad", op); }
}  // namespace

void AdsManager::ShowInterstitialAd() { ad("ShowInterstitialAd"); }
void AdsManager::showSecondaryInterstitial() { ad("showSecondaryInterstitial"); }
void AdsManager::RewardedvideoAD() { ad("RewardedvideoAD"); }
void AdsManager::showBannerTopRight() { ad("showBannerTopRight"); }
void AdsManager::showBannerTopLeft() { ad("showBannerTopLeft"); }
void AdsManager::showBannerTopCenter() { ad("showBannerTopCenter"); }
void AdsManager::showBannerBottomRight() { ad("showBannerBottomRight"); }
void AdsManager::showBannerBottomLeft() { ad("showBannerBottomLeft"); }
void AdsManager::showBannerBottomCenter() { ad("showBannerBottomCenter"); }
void AdsManager::showBannerMediums() { ad("showBannerMediums"); }
void AdsManager::hideBannertopRight() { ad("hideBannertopRight"); }
void AdsManager::hideBannertopLeft() { ad("hideBannertopLeft"); }
void AdsManager::hideBannertopCentre() { ad("hideBannertopCentre"); }
void AdsManager::hideBannerbottomRight() { ad("hideBannerbottomRight"); }
void AdsManager::hideBannerbottomLeft() { ad("hideBannerbottomLeft"); }
void AdsManager::hideBannerbottomCentre() { ad("hideBannerbottomCentre"); }
void AdsManager::hideBannerMedium() { ad("hideBannerMedium"); }

void AdsManager::describe(ClassBuilder<AdsManager>& c) {
    c.method("ShowInterstitialAd", &AdsManager::ShowInterstitialAd)
        .method("showSecondaryInterstitial", &AdsManager::showSecondaryInterstitial)
        .method("RewardedvideoAD", &AdsManager::RewardedvideoAD)
        .method("showBannerTopRight", &AdsManager::showBannerTopRight)
        .method("showBannerTopLeft", &AdsManager::showBannerTopLeft)
        .method("showBannerTopCenter", &AdsManager::showBannerTopCenter)
        .method("showBannerBottomRight", &AdsManager::showBannerBottomRight)
        .method("showBannerBottomLeft", &AdsManager::showBannerBottomLeft)
        .method("showBannerBottomCenter", &AdsManager::showBannerBottomCenter)
        .method("showBannerMediums", &AdsManager::showBannerMediums)
        .method("hideBannertopRight", &AdsManager::hideBannertopRight)
        .method("hideBannertopLeft", &AdsManager::hideBannertopLeft)
        .method("hideBannertopCentre", &AdsManager::hideBannertopCentre)
        .method("hideBannerbottomRight", &AdsManager::hideBannerbottomRight)
        .method("hideBannerbottomLeft", &AdsManager::hideBannerbottomLeft)
        .method("hideBannerbottomCentre", &AdsManager::hideBannerbottomCentre)
        .method("hideBannerMedium", &AdsManager::hideBannerMedium);
}

TILLMARK_REGISTER(AdsManager);

}  // namespace tillmark
