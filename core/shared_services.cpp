#include "core/shared_services.hpp"

#include "platform/audio/audio.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/request_log.hpp"

namespace tillmark {

namespace {
void sound(const char* op, const char* clip) {
    RequestLog::instance().record("sound", op);
    Audio::playOneShot(clip);
}
void ad(const char* op) { RequestLog::instance().record("ad", op); }
}  // namespace

void Bgsoundscript::clicksoundplay() { sound("clicksoundplay", "click"); }
void Bgsoundscript::ringclickplayed() { sound("ringclickplayed", "ring"); }
void Bgsoundscript::completedsoundplayed() { sound("completedsoundplayed", "complete"); }
void Bgsoundscript::failedsoundplayed() { sound("failedsoundplayed", "failed"); }

void Bgsoundscript::describe(ClassBuilder<Bgsoundscript>& c) {
    c.method("clicksoundplay", &Bgsoundscript::clicksoundplay)
        .method("ringclickplayed", &Bgsoundscript::ringclickplayed)
        .method("completedsoundplayed", &Bgsoundscript::completedsoundplayed)
        .method("failedsoundplayed", &Bgsoundscript::failedsoundplayed);
}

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

Sequence adAfterFrames(int frames, void (AdsManager::*request)()) {
    for (int counter = 0;;) {
        co_await nextFrame();
        if (++counter > frames) {
            withAds([request](AdsManager& a) { (a.*request)(); });
            co_return;
        }
    }
}

void sendLevelEvent(const std::string& name) { sendLevelEvent(name, GuiManagers::lvlNumber); }

void sendLevelEvent(const std::string& name, int levels) {
    if (Analytics* a = Analytics::current()) a->logEvent(name, levels);
}

TILLMARK_REGISTER(GuiManagers);
TILLMARK_REGISTER(Bgsoundscript);
TILLMARK_REGISTER(AdsManager);

}  // namespace tillmark
