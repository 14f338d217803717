#include "core/shared_services.hpp"

#include "ads/ad_initialize.hpp"
#include "ads/app_open_ad_manager.hpp"
#include "platform/services/analytics.hpp"

namespace tillmark {

Sequence adAfterFrames(int frames, void (AdsManager::*request)()) {
    for (int counter = 0;;) {
        co_await nextFrame();
        if (++counter > frames) {
            withAds([request](AdsManager& a) { (a.*request)(); });
            co_return;
        }
    }
}

void resetProcessStatics() {
    // Surviving singletons need nothing here: their stored handles name objects
    // of the last run's engine, which read as empty in the next.
    GuiManagers::lvlNumber = 0;
    adInitialize::initializeOnce = true;
    AppOpenAdManager::reset();
}

void sendLevelEvent(const std::string& name) { sendLevelEvent(name, GuiManagers::lvlNumber); }

void sendLevelEvent(const std::string& name, int levels) {
    if (Analytics* a = Analytics::current()) a->logEvent(name, levels);
}

}  // namespace tillmark
