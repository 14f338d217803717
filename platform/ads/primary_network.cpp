/*
 * Turns the game's calls on advert handles into requests to the simulated network, and the
 * network's answers into events on those handles. Handles refer to the network weakly and
 * callbacks refer to handles weakly, so an answer for a handle already let go is dropped; an
 * app-open load instead owns its advert until it is handed over. The state they share is advert_:
 * a load that finds something fills it, a successful show empties it, and banner drawing reads it.
 */
#include "platform/ads/primary_network.hpp"

#include "platform/ads/house_adverts.hpp"
#include "platform/engine/screen.hpp"

namespace tillmark {

namespace {

// shared_from_this comes from PrimaryAd and yields a pointer to that base, hence the cast back to
// T. It throws if no shared pointer owns the advert yet.
template <class T>
std::weak_ptr<T> weakSelf(T& ad) {
    return std::static_pointer_cast<T>(ad.shared_from_this());
}

AdError error(PrimaryErrorCode code, std::string message) { return {static_cast<int>(code), std::move(message)}; }
AdError emptyAdUnit() { return error(PrimaryErrorCode::InvalidRequest, "Invalid request: the ad unit id is empty."); }
AdError noFill(const std::string& adUnitId) {
    return error(PrimaryErrorCode::NoFill, "No fill: the network has no ad for " + adUnitId + ".");
}

}  // namespace

const Reward PrimaryNetwork::kReward{"Reward", 1};

void PrimaryAd::loadAd(const AdRequest&) {
    auto network = network_.lock();
    if (!network) return;
    std::weak_ptr<PrimaryAd> self = weak_from_this();
    if (adUnitId_.empty()) {
        // Goes through the network like other results, so the handler does not run inside loadAd.
        network->server().notify([self] {
            if (auto ad = self.lock()) ad->failedToLoad.raise(emptyAdUnit());
        });
        return;
    }
    network->server().fetch([self](std::optional<std::size_t> found) {
        auto ad = self.lock();
        if (!ad) return;
        if (!found) {
            ad->failedToLoad.raise(noFill(ad->adUnitId_));
            return;
        }
        // Set before the event, so a loaded handler already sees isLoaded() true and can show the
        // advert at once.
        ad->advert_ = found;
        ad->loaded.raise();
    });
}

// Scales to pixels first, then picks from three x and two y values. A 320 x 50 banner at density 2
// is 640 x 100, so Bottom on 1280 x 720 lands at x 320, y 620.
GuiRect bannerRect(AdSize size, AdPosition position, float screenWidth, float screenHeight, float density) {
    float w = static_cast<float>(size.widthDp) * density, h = static_cast<float>(size.heightDp) * density;
    float left = 0, centre = (screenWidth - w) / 2, right = screenWidth - w, top = 0, bottom = screenHeight - h;
    switch (position) {
        case AdPosition::Top: return {centre, top, w, h};
        case AdPosition::Bottom: return {centre, bottom, w, h};
        case AdPosition::TopLeft: return {left, top, w, h};
        case AdPosition::TopRight: return {right, top, w, h};
        case AdPosition::BottomLeft: return {left, bottom, w, h};
        case AdPosition::BottomRight: return {right, bottom, w, h};
    }
    return {};
}

GuiRect BannerView::rect() const {
    return bannerRect(size_, position_, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), adDensity());
}

void FullScreenAd::show() {
    auto network = network_.lock();
    if (!network) return;
    std::weak_ptr<FullScreenAd> self = weakSelf(*this);
    auto fail = [&](PrimaryErrorCode code, std::string message) {
        network->server().notify([self, e = error(code, std::move(message))] {
            if (auto ad = self.lock()) ad->failedToShow.raise(e);
        });
    };
    if (!advert_) return fail(PrimaryErrorCode::NotReady, "The ad is not ready to be shown.");
    // Copied now, because advert_ has been reset by the time opened is handled and paid is raised.
    AdValue value{"USD", HouseAds::catalogue().at(*advert_).valueMicros};
    Presentation tell;
    tell.opened = [self, value] {
        if (auto ad = self.lock()) {
            ad->opened.raise();
            ad->impression.raise();
            ad->paid.raise(value);
        }
    };
    // Does nothing for adverts that keep the base videoEnded(); RewardedAd overrides it to pay the
    // reward.
    tell.videoEnded = [self] {
        if (auto ad = self.lock()) ad->videoEnded();
    };
    tell.clicked = [self] {
        if (auto ad = self.lock()) ad->clicked.raise();
    };
    tell.left = [self](AdExit, bool) {
        if (auto ad = self.lock()) ad->closed.raise();
    };
    if (!network->server().present(*advert_, video_, orientation_, false, std::move(tell)))
        return fail(PrimaryErrorCode::AlreadyShowing, "Another ad is already on screen.");
    // Reached only when the network accepted the advert; a refusal returns above and keeps it for
    // another try.
    advert_.reset();
}

void RewardedAd::videoEnded() { rewardEarned.raise(PrimaryNetwork::kReward); }

std::shared_ptr<BannerView> PrimaryNetwork::createBanner(std::string adUnitId, AdSize size, AdPosition position) {
    // Uses new because the constructor is private to this friend, which make_shared is not. The
    // network itself must be owned by a shared pointer, or the weak pointer is empty and the
    // handle's loads do nothing.
    std::shared_ptr<BannerView> banner(new BannerView(weak_from_this(), std::move(adUnitId), size, position));
    // Clears out banners the game has let go of, so the list does not grow with them; the rest
    // keep their creation order.
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& b) { return b.expired(); });
    banners_.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> PrimaryNetwork::createInterstitial(std::string adUnitId) {
    return std::shared_ptr<InterstitialAd>(new InterstitialAd(weak_from_this(), std::move(adUnitId)));
}

std::shared_ptr<RewardedAd> PrimaryNetwork::createRewarded(std::string adUnitId) {
    return std::shared_ptr<RewardedAd>(new RewardedAd(weak_from_this(), std::move(adUnitId)));
}

void PrimaryNetwork::loadAppOpenAd(std::string adUnitId, ScreenOrientation orientation, const AdRequest&, AppOpenLoaded done) {
    // The network holds the advert until it has loaded; only then does the game get it.
    std::shared_ptr<AppOpenAd> ad(new AppOpenAd(weak_from_this(), std::move(adUnitId), orientation));
    if (ad->adUnitId().empty()) {
        server_.notify([done] { done(nullptr, emptyAdUnit()); });
        return;
    }
    // Captures the advert strongly, since nobody else owns it while the load is under way.
    server_.fetch([ad, done](std::optional<std::size_t> found) {
        if (!found) return done(nullptr, noFill(ad->adUnitId()));
        ad->advert_ = found;
        done(ad, std::nullopt);
    });
}

std::vector<std::shared_ptr<BannerView>> PrimaryNetwork::bannersOnScreen() {
    std::vector<std::shared_ptr<BannerView>> shown;
    for (auto& weak : banners_)
        if (auto b = weak.lock(); b && b->visible() && b->isLoaded()) shown.push_back(b);
    return shown;
}

void PrimaryNetwork::drawBanners(AdOverlay& overlay) {
    // bannersOnScreen lists loaded banners only, so advert() holds a value here.
    for (auto& b : bannersOnScreen()) overlay.drawBanner(b->rect(), *b->advert(), false);
}

}  // namespace tillmark
