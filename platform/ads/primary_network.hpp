#pragma once
// The primary advertising network: banners at six places over the game,
// interstitials, rewarded videos and app-open adverts. Each advert is a handle
// the game keeps (a shared pointer); its loaded flag turns true only when a
// load has brought an advert, and showing the advert uses it up. Every
// notification comes from the network's thread and is handled on the main
// thread; a handle the game has let go of hears nothing more.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_types.hpp"
#include "platform/ads/simulated_network.hpp"
#include "platform/ui/gui.hpp"

namespace tillmark {

class PrimaryNetwork;

enum class PrimaryErrorCode { InvalidRequest = 1, NoFill = 3, NotReady = 4, AlreadyShowing = 5 };

// What every primary advert has: its ad unit, its loaded flag and the load notifications.
class PrimaryAd : public std::enable_shared_from_this<PrimaryAd> {
public:
    virtual ~PrimaryAd() = default;
    PrimaryAd(const PrimaryAd&) = delete;
    PrimaryAd& operator=(const PrimaryAd&) = delete;

    const std::string& adUnitId() const { return adUnitId_; }
    bool isLoaded() const { return advert_.has_value(); }
    // The house advert it holds, if loaded.
    std::optional<std::size_t> advert() const { return advert_; }

    AdEvent<> loaded;
    AdEvent<const AdError&> failedToLoad;

protected:
    PrimaryAd(std::weak_ptr<PrimaryNetwork> network, std::string adUnitId)
        : network_(std::move(network)), adUnitId_(std::move(adUnitId)) {}
    // Fetches an advert; a failure keeps the one it may already hold.
    void loadAd(const AdRequest& request);

    std::weak_ptr<PrimaryNetwork> network_;
    std::string adUnitId_;
    std::optional<std::size_t> advert_;
};

class BannerView : public PrimaryAd {
public:
    using PrimaryAd::loadAd;
    // Visible once shown and loaded; hiding keeps the advert.
    void show() { visible_ = true; }
    void hide() { visible_ = false; }
    bool visible() const { return visible_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    // Where it is drawn on the current screen, in pixels from the top-left.
    GuiRect rect() const;

private:
    friend class PrimaryNetwork;
    BannerView(std::weak_ptr<PrimaryNetwork> n, std::string id, AdSize size, AdPosition position)
        : PrimaryAd(std::move(n), std::move(id)), size_(size), position_(position) {}
    AdSize size_;
    AdPosition position_;
    bool visible_ = false;
};

// Interstitials, rewarded videos and app-open adverts. For an app-open advert
// `opened` is its "presented", `failedToShow` its "failed to present" and
// `closed` its "dismissed".
class FullScreenAd : public PrimaryAd {
public:
    // Puts the loaded advert on screen: the application goes to the
    // background, then opened, impression and paid follow; when the viewer
    // leaves it, closed, then the application comes back. Without an advert,
    // or with another one on screen, failedToShow instead.
    void show();

    AdEvent<> opened;
    AdEvent<> closed;
    AdEvent<const AdError&> failedToShow;
    AdEvent<> clicked;
    AdEvent<> impression;
    AdEvent<const AdValue&> paid;

protected:
    FullScreenAd(std::weak_ptr<PrimaryNetwork> n, std::string id, bool video, ScreenOrientation orientation)
        : PrimaryAd(std::move(n), std::move(id)), video_(video), orientation_(orientation) {}
    virtual void videoEnded() {}

private:
    bool video_;
    ScreenOrientation orientation_;
};

class InterstitialAd : public FullScreenAd {
public:
    using PrimaryAd::loadAd;

private:
    friend class PrimaryNetwork;
    InterstitialAd(std::weak_ptr<PrimaryNetwork> n, std::string id)
        : FullScreenAd(std::move(n), std::move(id), false, ScreenOrientation::Landscape) {}
};

// A video that pays once it has played to its end; skipped, it pays nothing.
class RewardedAd : public FullScreenAd {
public:
    using PrimaryAd::loadAd;
    AdEvent<const Reward&> rewardEarned;

private:
    friend class PrimaryNetwork;
    RewardedAd(std::weak_ptr<PrimaryNetwork> n, std::string id)
        : FullScreenAd(std::move(n), std::move(id), true, ScreenOrientation::Landscape) {}
    void videoEnded() override;
};

// Loaded through PrimaryNetwork::loadAppOpenAd, which hands it over loaded.
class AppOpenAd : public FullScreenAd {
private:
    friend class PrimaryNetwork;
    AppOpenAd(std::weak_ptr<PrimaryNetwork> n, std::string id, ScreenOrientation orientation)
        : FullScreenAd(std::move(n), std::move(id), false, orientation) {}
};

class PrimaryNetwork : public std::enable_shared_from_this<PrimaryNetwork> {
public:
    // What every rewarded advert of the house network pays.
    static const Reward kReward;

    PrimaryNetwork(Engine& engine, AdOverlay& overlay, std::uint32_t seed, NetworkSettings settings)
        : server_(engine, overlay, seed, settings) {}

    std::shared_ptr<BannerView> createBanner(std::string adUnitId, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> createInterstitial(std::string adUnitId);
    std::shared_ptr<RewardedAd> createRewarded(std::string adUnitId);
    using AppOpenLoaded = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
    // `done` gets the loaded advert, or the error.
    void loadAppOpenAd(std::string adUnitId, ScreenOrientation orientation, const AdRequest& request, AppOpenLoaded done);

    // The banners that are shown and loaded, in the order they were created.
    std::vector<std::shared_ptr<BannerView>> bannersOnScreen();
    void drawBanners(AdOverlay& overlay);

    SimulatedNetwork& server() { return server_; }

private:
    SimulatedNetwork server_;
    std::vector<std::weak_ptr<BannerView>> banners_;
};

// A banner of `size` at `position` on a screen of the given pixels, with
// density-independent units scaled by the screen's density.
GuiRect bannerRect(AdSize size, AdPosition position, float screenWidth, float screenHeight, float density);

}  // namespace tillmark
