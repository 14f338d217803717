/*
 * Keeps one app-open advert loaded ahead and shows it on request. LoadAd asks the primary network
 * and stores the advert with its load time; ShowAdIfAvailable attaches the handlers once and shows
 * it. The dismissed and failed handlers drop the advert and call LoadAd again, so the end of one
 * showing starts the next load. A failed load is only logged and starts no new request.
 */
#include "ads/app_open_ad_manager.hpp"

#include "ads/ads_manager.hpp"
#include "platform/ads/ad_services.hpp"
#include "platform/engine/log.hpp"

namespace tillmark {

namespace {

std::unique_ptr<AppOpenAdManager>& instance() {
    static std::unique_ptr<AppOpenAdManager> object;
    return object;
}

void count(const char* op) { countAdOperation(op); }

// Null without an engine or its ad services; LoadAd then returns without asking for an advert.
PrimaryNetwork* network() {
    AdServices* ads = Engine::exists() ? AdServices::of(Engine::current()) : nullptr;
    return ads ? &ads->primary() : nullptr;
}

}  // namespace

AppOpenAdManager& AppOpenAdManager::Instance() {
    if (!instance()) instance() = std::make_unique<AppOpenAdManager>();
    return *instance();
}

void AppOpenAdManager::reset() { instance().reset(); }

// An advert loaded at 10:00 counts until just before 14:00; at exactly four hours the strict
// comparison already rejects it.
bool AppOpenAdManager::IsAdAvailable() const { return ad && Clock::utcNow() - loadTime < kAdLife; }

void AppOpenAdManager::LoadAd() {
    count("LoadAd");
    PrimaryNetwork* primary = network();
    if (!primary) return;
    primary->loadAppOpenAd(kAdUnitId, ScreenOrientation::Portrait, AdRequest{},
                           [this](std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> error) {
                               if (error) {
                                   Log::info("Failed to load the ad. (reason: " + error->message + ")");
                                   return;
                               }
                               ad = std::move(loaded);
                               // The new advert has no subscriptions yet, so ShowAdIfAvailable
                               // must add them again.
                               handlersOnAd_ = false;
                               loadTime = Clock::utcNow();
                           });
}

void AppOpenAdManager::ShowAdIfAvailable() {
    count("ShowAdIfAvailable");
    if (!IsAdAvailable() || isShowingAd) return;
    // The same advert can get here twice if an earlier show() has not reported back; subscribing
    // again would run each handler twice per event.
    if (!handlersOnAd_) {
        handlersOnAd_ = true;
        ad->opened.subscribe([this] { HandleAdDidPresentFullScreenContent(); });
        ad->closed.subscribe([this] { HandleAdDidDismissFullScreenContent(); });
        ad->failedToShow.subscribe([this](const AdError& e) { HandleAdFailedToPresentFullScreenContent(e); });
        ad->impression.subscribe([this] { HandleAdDidRecordImpression(); });
        ad->paid.subscribe([this](const AdValue& v) { HandlePaidEvent(v); });
    }
    ad->show();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent() {
    Log::info("Displayed app open ad");
    isShowingAd = true;
}

void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
    Log::info("Closed app open ad");
    ad.reset();
    isShowingAd = false;
    LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const AdError& error) {
    Log::info("Failed to present the ad (reason: " + error.message + ")");
    ad.reset();
    LoadAd();
}

void AppOpenAdManager::HandleAdDidRecordImpression() { Log::info("Recorded ad impression"); }

void AppOpenAdManager::HandlePaidEvent(const AdValue& value) {
    Log::info("Received paid event. (currency: " + value.currencyCode +
              ", value: " + std::to_string(value.valueMicros));
}

}  // namespace tillmark
