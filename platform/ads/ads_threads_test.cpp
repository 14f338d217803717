// The networks' threads against running scripts: a second thread moves the
// networks' clocks while the frames run, so notifications are posted while
// scripts load, show and handle them. Built a second time with
// ThreadSanitizer (tillmark_ads_tsan_tests), which must find nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ads/ad_services.hpp"

namespace tillmark {
namespace {

// Which advert the viewer showed last. The test's loop reads it to credit a finished video to the
// right network.
enum class OnScreen { None, PrimaryVideo, PrimaryPicture, SecondaryVideo, SecondaryPicture };

// Keeps every kind of full-screen advert loading and showing, and counts what
// it hears, and where.
class Viewer : public Script, public SecondaryInitializationListener, public SecondaryLoadListener, public SecondaryShowListener {
public:
    void start() override {
        ads = AdServices::of(gameObject().engine());
        video = ads->primary().createRewarded("rewarded-unit");
        picture = ads->primary().createInterstitial("inter-unit");
        // The shared notifications are subscribed through the common base; only the rewarded video
        // has a reward to listen for. The loads start in update(), after these handlers are in
        // place.
        for (FullScreenAd* ad : {static_cast<FullScreenAd*>(video.get()), static_cast<FullScreenAd*>(picture.get())}) {
            ad->loaded.subscribe([this] { heard(); });
            ad->failedToLoad.subscribe([this](const AdError&) { heard(); });
            ad->opened.subscribe([this] { heard(); });
            ad->closed.subscribe([this] {
                heard();
                ++closed;
            });
            ad->failedToShow.subscribe([this](const AdError&) { heard(); });
        }
        video->rewardEarned.subscribe([this](const Reward&) {
            heard();
            ++rewards;
        });
        // The listener pointer's deleter does nothing, because the script's object owns the viewer
        // and the pointer must not delete it.
        ads->secondary().initialize("1234567", false, listener);
    }
    void update() override {
        AdOverlay& overlay = ads->overlay();
        // Clears the record before a new show is chosen. The chain below then opens at most one
        // advert a frame, trying the primary network's video first and the secondary network's
        // picture last.
        if (!overlay.showing()) onScreen = OnScreen::None;
        // Once the flag is off, neither shows nor loads are started, which lets the test run dry.
        if (!keepShowing) return;
        if (!overlay.showing() && video->isLoaded()) show(*video, OnScreen::PrimaryVideo);
        else if (!overlay.showing() && picture->isLoaded()) show(*picture, OnScreen::PrimaryPicture);
        else if (!overlay.showing() && ads->secondary().isLoaded(SecondaryNetwork::kRewardedPlacement))
            showSecondary(SecondaryNetwork::kRewardedPlacement, OnScreen::SecondaryVideo);
        else if (!overlay.showing() && ads->secondary().isLoaded(SecondaryNetwork::kInterstitialPlacement))
            showSecondary(SecondaryNetwork::kInterstitialPlacement, OnScreen::SecondaryPicture);
        // Asks again on every frame until the advert is ready, so a failed load is retried and
        // repeated calls also reach a network whose load is still under way.
        if (!video->isLoaded()) video->loadAd({});
        if (!picture->isLoaded()) picture->loadAd({});
        // The secondary network's loads wait for its initialization to finish; the primary network
        // has no such step here.
        if (ads->secondary().isInitialized()) {
            for (const char* p : {SecondaryNetwork::kRewardedPlacement, SecondaryNetwork::kInterstitialPlacement})
                if (!ads->secondary().isLoaded(p)) ads->secondary().load(p, listener);
        }
    }
    void onApplicationPause(bool paused) override {
        heard();
        ++(paused ? pauses : resumes);
    }

    void onInitializationComplete() override { heard(); }
    void onInitializationFailed(SecondaryInitError, const std::string&) override { heard(); }
    void onAdLoaded(const std::string&) override { heard(); }
    void onAdFailedToLoad(const std::string&, SecondaryLoadError, const std::string&) override { heard(); }
    void onShowFailure(const std::string&, SecondaryShowError, const std::string&) override { heard(); }
    void onShowStart(const std::string&) override { heard(); }
    void onShowClick(const std::string&) override { heard(); }
    void onShowComplete(const std::string& placement, ShowCompletionState state) override {
        heard();
        // Counts only rewarded videos seen to the end. A completed picture or a skipped video adds
        // to `closed` alone.
        if (placement == SecondaryNetwork::kRewardedPlacement && state == ShowCompletionState::Completed) ++completed;
        ++closed;
    }

    std::thread::id mainThread = std::this_thread::get_id();
    AdServices* ads = nullptr;
    std::shared_ptr<RewardedAd> video;
    std::shared_ptr<InterstitialAd> picture;
    // The network holds it weakly; it goes with the script.
    std::shared_ptr<Viewer> listener{this, [](Viewer*) {}};
    OnScreen onScreen = OnScreen::None;
    bool keepShowing = true;
    // Plain integers are enough while every notification arrives on the main thread. One arriving
    // elsewhere would be counted in offMainThread, and its unguarded increments would be a data
    // race for ThreadSanitizer to report.
    int notifications = 0, offMainThread = 0, rewards = 0, completed = 0, closed = 0, shown = 0, pauses = 0, resumes = 0;

private:
    void heard() {
        ++notifications;
        if (std::this_thread::get_id() != mainThread) ++offMainThread;
    }
    void show(FullScreenAd& ad, OnScreen what) {
        ad.show();
        onScreen = what;
        ++shown;
    }
    void showSecondary(const char* placement, OnScreen what) {
        ads->secondary().show(placement, listener);
        onScreen = what;
        ++shown;
    }
};

TEST(AdsThreads, NotificationsPostedWhileScriptsRunAreHandledOnTheMainThreadOnly) {
    Engine engine;
    // With a fill of 0.7 some loads fail, so the failure notifications and the retries are
    // exercised too.
    AdServices ads(engine, 5, {{0.7, 0.2}, {0.7, 0.2}});
    engine.addModule(&ads);
    Viewer& viewer = engine.createObject("viewer").addComponent<Viewer>();

    std::atomic<bool> done{false};
    // Steps simulated time by 0.01 s a turn without sleeping, so it does not keep pace with the
    // frames. The module's endFrame() also calls advanceTo() on the main thread, so each server
    // gets times from two threads, and not necessarily in rising order.
    std::thread clock([&] {
        for (double t = 0; !done; t += 0.01) {
            ads.primary().server().advanceTo(t);
            ads.secondary().server().advanceTo(t);
            std::this_thread::yield();
        }
    });
    int primaryWatched = 0, secondaryWatched = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        engine.frame(1.0 / 60);
        if (!ads.overlay().showing()) continue;
        // Watch a video to its end, skip one, send one away; close pictures.
        switch (frame % 3) {
            case 0:
                ads.overlay().finish();
                // Credited between finishing and closing, while onScreen still names this advert:
                // update() clears it only on a later frame, when the overlay is empty. Pictures
                // pass through the same calls but are not counted.
                if (viewer.onScreen == OnScreen::PrimaryVideo) ++primaryWatched;
                if (viewer.onScreen == OnScreen::SecondaryVideo) ++secondaryWatched;
                ads.overlay().close();
                break;
            case 1:
                if (ads.overlay().skip()) ads.overlay().dismiss();  // a picture has no skip button
                break;
            default: ads.overlay().dismiss();
        }
    }
    // Once the thread has joined, it can post nothing more, so the closing frames have a fixed
    // amount left to deliver.
    done = true;
    clock.join();
    // New shows are stopped before the last advert is sent away; otherwise one could open during
    // the closing frames and leave a pause without its resume.
    viewer.keepShowing = false;
    ads.overlay().dismiss();
    for (int frame = 0; frame < 120; ++frame) engine.frame(1.0 / 60);

    EXPECT_EQ(viewer.offMainThread, 0);
    EXPECT_GT(viewer.shown, 100);  // the networks were kept busy
    EXPECT_GT(viewer.notifications, 500);
    // Equality catches both a lost reward and one paid twice, and also a reward for a skipped or
    // dismissed video.
    EXPECT_EQ(viewer.rewards, primaryWatched);
    EXPECT_EQ(viewer.completed, secondaryWatched);
    EXPECT_GT(primaryWatched, 10);
    EXPECT_GT(secondaryWatched, 10);
    EXPECT_EQ(viewer.pauses, viewer.resumes);
    // Each advert shown must pause the application once and report its closing once, whichever
    // network it came from.
    EXPECT_EQ(viewer.closed, viewer.pauses);
}

}  // namespace
}  // namespace tillmark
