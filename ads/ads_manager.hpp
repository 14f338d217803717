#pragma once
// The ad manager: the one place the game asks for adverts. It drives the two
// networks behind one set of operations (the primary network first, the
// secondary one when the primary has nothing loaded), keeps the primary
// adverts reloaded after each use, keeps the app-open advert away for a short
// window after every full-screen advert, and pays the pending rewards when a
// rewarded video has been watched. One instance survives scene loads.
#include <memory>
#include <string>

#include "platform/ads/ad_services.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

// Counts an operation of the ad manager: the console's `ad NAME`.
void countAdOperation(const char* op);

class AdsManager : public SingletonScript<AdsManager>,
                   public SecondaryInitializationListener,
                   public SecondaryLoadListener,
                   public SecondaryShowListener {
public:
    // The placements the loads and the reward check use.
    static constexpr const char* kSecondaryInterstitial = "Interstitial_Android";
    static constexpr const char* kSecondaryRewarded = "Rewarded_Android";
    // How long the app-open advert stays away after a full-screen advert.
    static constexpr double kSuppressionSeconds = 2;
    // Frames between a level-skip reward and the menu's load.
    static constexpr int kLevelSkipFrames = 26;

    // Primary handles, made by the start-up; a closed advert's handle is replaced.
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<BannerView> bannerViewmedium;
    std::shared_ptr<BannerView> bannerViewbottomLeft, bannerViewbottomRight, bannerViewbottomCentre;
    std::shared_ptr<BannerView> bannerViewtopLeft, bannerViewtopRight, bannerViewtopCentre;
    // Primary ad units, written by the start-up.
    std::string interId;
    std::string rewardedId;
    std::string bannerIdfirst;
    bool CanshowAdopen = false;  // the app-open suppression window is open
    std::shared_ptr<tillmark::RewardedAd> RewardedAd;
    // Secondary network, set with the scene.
    std::string _androidGameId = "4870613";
    std::string _iOSGameId = "4870612";
    std::string _gameId;
    bool _testMode = false;
    std::string placementId_interstitial = kSecondaryInterstitial;
    std::string placementId_rewarded = kSecondaryRewarded;
    std::string placementId;
    Handle<GameObject> gmanager;  // the garage, found by the reward dispatch

    void awake() override;
    void onApplicationPause(bool paused) override;

    void ShowInterstitialAd();
    void showPrimaryInterstitial();
    void showSecondaryInterstitial();
    void RewardedvideoAD();
    void appopenclosed();

    void initBannerTopRight();
    void initBannerTopLeft();
    void initBannerBottomRight();
    void initBannerBottomLeft();
    void initBannerBottomCentre();
    void initBannerTopCentre();
    void initBannerMedium();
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

    void InitializeAds();
    void initPrimaryInterstitial();
    void requestInterstitial();
    void initrewardedeVideo();
    void Requestrewarded();
    void SecondaryInterstitial_ads();
    void SecondaryRewarded_ads();
    void makeItBack();
    static AdRequest createAdRequest() { return {}; }

    // The reward dispatch: every pending reward flag, in a fixed order.
    void HandleUserEarnedReward(const Reward& args);
    void OnSecondaryShowComplete(const std::string& placementId, ShowCompletionState showCompletionState);

    static void describe(ClassBuilder<AdsManager>& c);

private:
    void onInitializationComplete() override;
    void onInitializationFailed(SecondaryInitError error, const std::string& message) override;
    void onAdLoaded(const std::string& placementId) override;
    void onAdFailedToLoad(const std::string& placementId, SecondaryLoadError error,
                          const std::string& message) override;
    void onShowFailure(const std::string& placementId, SecondaryShowError error, const std::string& message) override;
    void onShowStart(const std::string& placementId) override;
    void onShowClick(const std::string& placementId) override;
    void onShowComplete(const std::string& placementId, ShowCompletionState state) override;

    AdServices* services() const;
    void showInterstitial();
    // Makes a banner of that size and place for the banner ad unit, in `field`, and loads it.
    void initBanner(const char* op, std::shared_ptr<BannerView>& field, AdSize size, AdPosition position);
    void primaryInterstitialClosed();
    void primaryRewardedClosed();
    void openSuppressionWindow();
    void loadSecondaryPlacements(const char* first, const char* second);
    void payPendingRewards();
    void refreshGarage(int slot);
    Sequence lvlLoad();

    // The networks hold their listeners weakly: this one goes with the script.
    std::shared_ptr<AdsManager> listener_{this, [](AdsManager*) {}};
    // The logging handlers that a reload request adds, once for each advert.
    bool interstitialLogging_ = false;
    bool rewardedClosedLogging_ = false;
};

}  // namespace tillmark
