#pragma once
// The primary network's app-open advert: loaded ahead, kept for four hours of
// the wall clock, shown when the application comes back from the background.
// A plain object, not a scene script; one for the whole process.
#include <chrono>
#include <memory>

#include "platform/ads/primary_network.hpp"
#include "platform/services/wall_clock.hpp"

namespace tillmark {

class AppOpenAdManager {
public:
    static constexpr const char* kAdUnitId = "tillmark-app-open";
    // An advert this old (on the UTC clock) is not shown any more.
    static constexpr std::chrono::hours kAdLife{4};

    static AppOpenAdManager& Instance();
    // A new process's object, for tests that start a second run (resetProcessStatics).
    static void reset();

    std::shared_ptr<AppOpenAd> ad;  // loaded and not yet shown
    bool isShowingAd = false;
    UtcTime loadTime{};

    bool IsAdAvailable() const;
    void LoadAd();
    void ShowAdIfAvailable();

    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const AdError& error);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidRecordImpression();
    void HandlePaidEvent(const AdValue& value);

private:
    bool handlersOnAd_ = false;  // `ad` already carries the handlers
};

}  // namespace tillmark
