/*
 * Routes full-screen advert requests to the primary network and falls back on the secondary one
 * when the primary handle has nothing loaded. Primary handles come from the init calls, which read
 * the ad unit ids, so the ids must be set first; closing a full-screen primary advert replaces its
 * handle with a freshly loading one. Full-screen adverts also raise CanshowAdopen, which
 * makeItBack lowers after kSuppressionSeconds and onApplicationPause checks. Rewards leave through
 * HandleUserEarnedReward for the primary network and OnSecondaryShowComplete for the secondary.
 * Requests are counted by name on entry, even when they then find nothing to act on.
 */
#include "ads/ads_manager.hpp"

#include "ads/app_open_ad_manager.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/request_log.hpp"

namespace tillmark {

namespace {

void count(const char* op) { countAdOperation(op); }

// A banner that was never made shows and hides nothing.
void show(const char* op, const std::shared_ptr<BannerView>& banner) {
    count(op);
    if (banner) banner->show();
}
void hide(const char* op, const std::shared_ptr<BannerView>& banner) {
    count(op);
    if (banner) banner->hide();
}

}  // namespace

void countAdOperation(const char* op) { RequestLog::instance().record("ad", op); }

// May be null: each caller below tests it before use, and the init methods then leave the old
// handle in place.
AdServices* AdsManager::services() const { return AdServices::of(gameObject().engine()); }

void AdsManager::awake() {
    // A later copy goes at the end of this frame, but still asks for its loads.
    claimSingleton();
    AppOpenAdManager::Instance().LoadAd();
    placementId = placementId_interstitial;
    AdServices* ads = services();
    if (!ads) return;
    // When the network still has to start, onInitializationComplete asks for the loads; when it is
    // already up, as for a manager made by a later scene, they are asked for directly below.
    if (!ads->secondary().isInitialized()) {
        InitializeAds();
        return;
    }
    Log::info("Advertisement is Initialized");
    loadSecondaryPlacements(kSecondaryRewarded, kSecondaryInterstitial);
}

void AdsManager::onApplicationPause(bool paused) {
    // True in CanshowAdopen means the advert must stay away. The call with paused false is the
    // return from the background.
    if (!paused && !CanshowAdopen) AppOpenAdManager::Instance().ShowAdIfAvailable();
}

// --- the secondary network

void AdsManager::InitializeAds() {
    count("InitializeAds");
    // This build is the Android game's (desktop and headless runs alike).
    _gameId = _androidGameId;
    // listener_ has a deleter that does nothing: it never frees the script, and its end only lets
    // the networks' weak references expire.
    if (AdServices* ads = services()) ads->secondary().initialize(_gameId, _testMode, listener_);
}

// The order of the arguments is the order of the requests. Both callers pass the fixed constants,
// whereas the show methods use the placementId_interstitial and placementId_rewarded fields, which
// begin equal to them but can be set by name.
void AdsManager::loadSecondaryPlacements(const char* first, const char* second) {
    AdServices* ads = services();
    if (!ads) return;
    ads->secondary().load(first, listener_);
    ads->secondary().load(second, listener_);
}

void AdsManager::onInitializationComplete() {
    Log::info("Secondary ad network initialised");
    loadSecondaryPlacements(kSecondaryInterstitial, kSecondaryRewarded);
}

// Logged only: no load follows and nothing here tries again. A later awake that finds the network
// uninitialised starts it anew.
void AdsManager::onInitializationFailed(SecondaryInitError error, const std::string& message) {
    Log::info("Secondary ad network failed to initialise: " + std::string(toString(error)) + " - " + message);
}

// No loaded flag is kept, since the secondary show methods ask without checking one.
void AdsManager::onAdLoaded(const std::string&) {}

void AdsManager::onAdFailedToLoad(const std::string& placement, SecondaryLoadError error, const std::string& message) {
    Log::info("Error showing Ad Unit " + placement + ": " + std::string(toString(error)) + " - " + message);
}

// Opens no window, because showInterstitial and RewardedvideoAD open one themselves when they turn
// to this network.
void AdsManager::onShowFailure(const std::string& placement, SecondaryShowError error, const std::string& message) {
    Log::info("Secondary onShowFailure " + placement + ": " + std::string(toString(error)) + " - " + message);
}

void AdsManager::onShowStart(const std::string& placement) { Log::info("Secondary onShowStart " + placement); }

void AdsManager::onShowClick(const std::string& placement) { Log::info("Secondary onShowClick " + placement); }

void AdsManager::onShowComplete(const std::string& placement, ShowCompletionState state) {
    // The secondary advert has closed, whatever it paid: like every full-screen
    // advert closing, it keeps the app-open advert away for a moment.
    openSuppressionWindow();
    // Interstitials and rewarded videos both arrive here, so the placement and state are handed on
    // for the receiver to tell them apart.
    OnSecondaryShowComplete(placement, state);
}

void AdsManager::SecondaryInterstitial_ads() {
    count("SecondaryInterstitial_ads");
    placementId = placementId_interstitial;
    if (AdServices* ads = services()) ads->secondary().show(placementId, listener_);
}

void AdsManager::SecondaryRewarded_ads() {
    count("SecondaryRewarded_ads");
    placementId = placementId_rewarded;
    if (AdServices* ads = services()) ads->secondary().show(placementId, listener_);
}

// --- banners

void AdsManager::initBanner(const char* op, std::shared_ptr<BannerView>& field, AdSize size, AdPosition position) {
    count(op);
    AdServices* ads = services();
    if (!ads) return;
    // field is one of the manager's own members, so the assignment drops its hold on an earlier
    // banner of that place. All seven banners share the one unit in bannerIdfirst, read at this
    // moment.
    field = ads->primary().createBanner(bannerIdfirst, size, position);
    field->loadAd(createAdRequest());
}

void AdsManager::initBannerTopRight() {
    initBanner("initBannerTopRight", bannerViewtopRight, AdSize::Banner, AdPosition::TopRight);
}
void AdsManager::initBannerTopLeft() {
    initBanner("initBannerTopLeft", bannerViewtopLeft, AdSize::Banner, AdPosition::TopLeft);
}
void AdsManager::initBannerBottomRight() {
    initBanner("initBannerBottomRight", bannerViewbottomRight, AdSize::Banner, AdPosition::BottomRight);
}
void AdsManager::initBannerBottomLeft() {
    initBanner("initBannerBottomLeft", bannerViewbottomLeft, AdSize::Banner, AdPosition::BottomLeft);
}
void AdsManager::initBannerBottomCentre() {
    initBanner("initBannerBottomCentre", bannerViewbottomCentre, AdSize::Banner, AdPosition::Bottom);
}
void AdsManager::initBannerTopCentre() {
    initBanner("initBannerTopCentre", bannerViewtopCentre, AdSize::Banner, AdPosition::Top);
}
// Takes the same corner as initBannerBottomLeft but has its own field, so the two are shown and
// hidden independently.
void AdsManager::initBannerMedium() {
    initBanner("initBannerMedium", bannerViewmedium, AdSize::MediumRectangle, AdPosition::BottomLeft);
}

void AdsManager::showBannerTopRight() { show("showBannerTopRight", bannerViewtopRight); }
void AdsManager::showBannerTopLeft() { show("showBannerTopLeft", bannerViewtopLeft); }
void AdsManager::showBannerTopCenter() { show("showBannerTopCenter", bannerViewtopCentre); }
void AdsManager::showBannerBottomRight() { show("showBannerBottomRight", bannerViewbottomRight); }
void AdsManager::showBannerBottomLeft() { show("showBannerBottomLeft", bannerViewbottomLeft); }
void AdsManager::showBannerBottomCenter() { show("showBannerBottomCenter", bannerViewbottomCentre); }
void AdsManager::showBannerMediums() { show("showBannerMediums", bannerViewmedium); }
void AdsManager::hideBannertopRight() { hide("hideBannertopRight", bannerViewtopRight); }
void AdsManager::hideBannertopLeft() { hide("hideBannertopLeft", bannerViewtopLeft); }
void AdsManager::hideBannertopCentre() { hide("hideBannertopCentre", bannerViewtopCentre); }
void AdsManager::hideBannerbottomRight() { hide("hideBannerbottomRight", bannerViewbottomRight); }
void AdsManager::hideBannerbottomLeft() { hide("hideBannerbottomLeft", bannerViewbottomLeft); }
void AdsManager::hideBannerbottomCentre() { hide("hideBannerbottomCentre", bannerViewbottomCentre); }
void AdsManager::hideBannerMedium() { hide("hideBannerMedium", bannerViewmedium); }

// --- interstitials
//
// The handlers capture the manager: each handle they are subscribed to is held
// by this manager alone, so it goes with it.

void AdsManager::initPrimaryInterstitial() {
    count("initPrimaryInterstitial");
    Log::info("Alpha test Inter   ");
    AdServices* ads = services();
    if (!ads) return;
    interstitial = ads->primary().createInterstitial(interId);
    // The new handle carries no logging handlers yet, so requestInterstitial may add them once
    // more.
    interstitialLogging_ = false;
    interstitial->loadAd(createAdRequest());
    interstitial->closed.subscribe([this] { primaryInterstitialClosed(); });
}

// Each primary interstitial serves one showing: its closing makes and loads the next, so that a
// later request can find it ready. The window then counts from the close, not from the opening.
void AdsManager::primaryInterstitialClosed() {
    count("primaryInterstitialClosed");
    initPrimaryInterstitial();
    openSuppressionWindow();
}

void AdsManager::requestInterstitial() {
    count("requestInterstitial");
    Log::info("Alpha test Inter  2 ");
    if (!interstitial) return;
    // The same handle can be asked to reload many times. Without the flag, three requests would
    // leave three sets of handlers and log each event three times.
    if (!interstitialLogging_) {
        interstitialLogging_ = true;
        interstitial->loaded.subscribe([] { Log::info("HandleAdLoaded event received"); });
        interstitial->failedToLoad.subscribe(
            [](const AdError& e) { Log::info("HandleFailedToReceiveAd event received with message: " + e.message); });
        interstitial->opened.subscribe([] { Log::info("HandleAdOpened event received"); });
        interstitial->closed.subscribe([] { Log::info("HandleAdClosed event received"); });
    }
    interstitial->loadAd(createAdRequest());
}

void AdsManager::ShowInterstitialAd() {
    count("ShowInterstitialAd");
    showInterstitial();
}

void AdsManager::showPrimaryInterstitial() {
    count("showPrimaryInterstitial");
    showInterstitial();
}

// Also tries the primary advert first; the three public methods share one path and differ in the
// name they count.
void AdsManager::showSecondaryInterstitial() {
    count("showSecondaryInterstitial");
    showInterstitial();
}

void AdsManager::showInterstitial() {
    // Before the start-up has made the handle there is nothing to ask.
    if (!interstitial) return;
    if (interstitial->isLoaded()) {
        interstitial->show();  // its closed notification opens the suppression window
        return;
    }
    // Nothing primary is ready, so one is reloaded for next time while the secondary network is
    // asked now. The window opens here because no primary close will come to open it, and
    // onShowComplete opens it again: asked at 10 s it runs to 12 s, and a secondary advert closing
    // at 15 s starts another up to 17 s.
    requestInterstitial();
    SecondaryInterstitial_ads();
    openSuppressionWindow();
}

// --- rewarded videos

void AdsManager::initrewardedeVideo() {
    count("initrewardedeVideo");
    Log::info("rewarded video 1");
    AdServices* ads = services();
    if (!ads) return;
    RewardedAd = ads->primary().createRewarded(rewardedId);
    rewardedClosedLogging_ = false;
    RewardedAd->loadAd(createAdRequest());
    RewardedAd->closed.subscribe([this] { primaryRewardedClosed(); });
    RewardedAd->loaded.subscribe([] { Log::info("HandleRewardedAdLoaded event received"); });
    RewardedAd->failedToLoad.subscribe(
        [](const AdError&) { Log::info("HandleRewardedAdFailedToLoad event received with message: "); });
    // This window may lapse during a longer video; primaryRewardedClosed opens another at its
    // close.
    RewardedAd->opened.subscribe([this] {
        Log::info("HandleRewardedAdOpening event received");
        openSuppressionWindow();
    });
    RewardedAd->failedToShow.subscribe(
        [](const AdError&) { Log::info("HandleRewardedAdFailedToShow event received with message: "); });
    // Payment hangs on the earned reward, not on the close, so a video closed without earning one
    // pays nothing through this handle.
    RewardedAd->rewardEarned.subscribe([this](const Reward& r) { HandleUserEarnedReward(r); });
}

void AdsManager::primaryRewardedClosed() {
    count("primaryRewardedClosed");
    initrewardedeVideo();
    openSuppressionWindow();
}

void AdsManager::Requestrewarded() {
    count("Requestrewarded");
    Log::info("rewarded video 2");
    if (!RewardedAd) return;
    // The other handlers are on this advert since it was made; a second
    // reward handler would run the dispatch twice for one video.
    if (!rewardedClosedLogging_) {
        rewardedClosedLogging_ = true;
        RewardedAd->closed.subscribe([] { Log::info("HandleRewardedAdClosed event received"); });
    }
    RewardedAd->loadAd(createAdRequest());
}

void AdsManager::RewardedvideoAD() {
    count("RewardedvideoAD");
    // Before adInitialize has made the handle, the request is counted and goes no further, not
    // even to the secondary network.
    if (!RewardedAd) return;
    if (RewardedAd->isLoaded()) {
        RewardedAd->show();
        return;
    }
    // This path opens the window itself, as the opened handler fires only for the primary handle.
    // Requestrewarded then reloads that handle for the next request; the current one is left to
    // the secondary network.
    openSuppressionWindow();
    SecondaryRewarded_ads();
    Requestrewarded();
}

// --- the app-open suppression window

void AdsManager::openSuppressionWindow() {
    CanshowAdopen = true;
    invokeAfter(kSuppressionSeconds, &AdsManager::makeItBack);
}

// Lets other code open the window, which is otherwise private; it is also registered by name.
void AdsManager::appopenclosed() {
    count("appopenclosed");
    openSuppressionWindow();
}

void AdsManager::makeItBack() {
    count("makeItBack");
    CanshowAdopen = false;
}

void AdsManager::describe(ClassBuilder<AdsManager>& c) {
    c.field("interId", &AdsManager::interId)
        .field("rewardedId", &AdsManager::rewardedId)
        .field("bannerIdfirst", &AdsManager::bannerIdfirst)
        .field("CanshowAdopen", &AdsManager::CanshowAdopen)
        .field("_androidGameId", &AdsManager::_androidGameId)
        .field("_iOSGameId", &AdsManager::_iOSGameId)
        .field("_gameId", &AdsManager::_gameId)
        .field("_testMode", &AdsManager::_testMode)
        .field("placementId_interstitial", &AdsManager::placementId_interstitial)
        .field("placementId_rewarded", &AdsManager::placementId_rewarded)
        .field("placementId", &AdsManager::placementId)
        .field("gmanager", &AdsManager::gmanager);
    // SecondaryInterstitial_ads and SecondaryRewarded_ads are not registered; in this file they
    // are reached through showInterstitial and RewardedvideoAD.
    c.method("ShowInterstitialAd", &AdsManager::ShowInterstitialAd)
        .method("showPrimaryInterstitial", &AdsManager::showPrimaryInterstitial)
        .method("showSecondaryInterstitial", &AdsManager::showSecondaryInterstitial)
        .method("RewardedvideoAD", &AdsManager::RewardedvideoAD)
        .method("appopenclosed", &AdsManager::appopenclosed)
        .method("initBannerTopRight", &AdsManager::initBannerTopRight)
        .method("initBannerTopLeft", &AdsManager::initBannerTopLeft)
        .method("initBannerBottomRight", &AdsManager::initBannerBottomRight)
        .method("initBannerBottomLeft", &AdsManager::initBannerBottomLeft)
        .method("initBannerBottomCentre", &AdsManager::initBannerBottomCentre)
        .method("initBannerTopCentre", &AdsManager::initBannerTopCentre)
        .method("initBannerMedium", &AdsManager::initBannerMedium)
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
        .method("hideBannerMedium", &AdsManager::hideBannerMedium)
        .method("InitializeAds", &AdsManager::InitializeAds)
        .method("initPrimaryInterstitial", &AdsManager::initPrimaryInterstitial)
        .method("requestInterstitial", &AdsManager::requestInterstitial)
        .method("initrewardedeVideo", &AdsManager::initrewardedeVideo)
        .method("Requestrewarded", &AdsManager::Requestrewarded)
        .method("makeItBack", &AdsManager::makeItBack);
}

TILLMARK_REGISTER(AdsManager);

}  // namespace tillmark
