#include "ads/ad_call_points.hpp"

#include "ads/app_open_ad_manager.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/screen.hpp"
#include "platform/ui/gui.hpp"

namespace tillmark {

void alladscallingsz::Menuadcall() {
    loadingbool = true;
    startSequence(loadinghide());
    startSequence(Menuprimaryadds());
}

void alladscallingsz::onGui() {
    if (!loadingbool || !loadingtex) return;
    Gui::drawTexture({0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, loadingtex);
}

Sequence alladscallingsz::loadinghide() {
    for (int frame = 0; frame < kLoadingFrames; ++frame) co_await nextFrame();
    loadingbool = false;
}

Sequence alladscallingsz::waitFrames(int frames) {
    for (int frame = 0; frame < frames; ++frame) co_await nextFrame();
}

void alladscallingsz::describe(ClassBuilder<alladscallingsz>& c) {
    c.field("loadingbool", &alladscallingsz::loadingbool)
        .field("loadingtex", &alladscallingsz::loadingtex)
        .method("Menuadcall", &alladscallingsz::Menuadcall)
        .method("winadscall", &alladscallingsz::winadscall)
        .method("bannerads", &alladscallingsz::bannerads)
        .method("failadcall", &alladscallingsz::failadcall);
}

void testadscallingz::interr() {
    withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

void testadscallingz::rewarded() {
    withAds([](AdsManager& a) { a.RewardedvideoAD(); });
}

void testadscallingz::banner() {
    withAds([](AdsManager& a) {
        a.showBannerTopLeft();
        a.showBannerTopRight();
        a.showBannerMediums();
        a.showBannerBottomRight();
        a.showBannerBottomLeft();
        a.showBannerBottomCenter();
        a.showBannerTopCenter();
    });
}

void testadscallingz::describe(ClassBuilder<testadscallingz>& c) {
    c.method("interr", &testadscallingz::interr)
        .method("rewarded", &testadscallingz::rewarded)
        .method("banner", &testadscallingz::banner);
}

void PrimaryAdsDemoScript::start() { AppOpenAdManager::Instance().LoadAd(); }

void PrimaryAdsDemoScript::onApplicationPause(bool paused) {
    if (!paused) AppOpenAdManager::Instance().ShowAdIfAvailable();
}

TILLMARK_REGISTER(alladscallingsz);
TILLMARK_REGISTER(testadscallingz);
TILLMARK_REGISTER(PrimaryAdsDemoScript);
TILLMARK_REGISTER(testadsss);
TILLMARK_REGISTER(ALLADSCALLING);

}  // namespace tillmark
