// The ad manager against the networks' threads: a second thread keeps moving
// both networks' clocks while the frames run, so notifications are posted
// while the game's scripts ask for videos and pay for them. Every payment is
// made on the main thread, once for each video watched to its end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ads/ads_manager.hpp"
#include "ads/timed_unlocks.hpp"
#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

// Hears the wheel's spin counter: the thread each notice came on, and how
// often the spin came back.
class SpinProbe : public Script {
public:
    void changed() {
        if (std::this_thread::get_id() != mainThread) ++offMainThread;
        int now = LivesManager::Instance()->lives;
        if (last == 0 && now == 1) ++givenBack;
        last = now;
    }
    static void describe(ClassBuilder<SpinProbe>& c) { c.method("changed", &SpinProbe::changed); }
    std::thread::id mainThread = std::this_thread::get_id();
    int offMainThread = 0, givenBack = 0, last = 1;
};
TILLMARK_REGISTER(SpinProbe);

namespace {

TEST(AdsThreads, RewardsArePaidOnTheMainThreadOncePerWatchedVideo) {
    resetProcessStatics();
    GameHost host({"", "", 3, {}});
    Engine& engine = host.engine();
    AdServices* ads = AdServices::of(engine);
    ads->configure({{0.7, 0.3}, {0.7, 0.3}});
    ASSERT_TRUE(host.loadNow("AdvertTest"));
    auto& probe = engine.createObject("Probe").addComponent<SpinProbe>();
    engine.frame(1.0 / 60);
    LivesManager* spins = LivesManager::Instance();
    ASSERT_NE(spins, nullptr);
    spins->OnLivesChanged.push_back({&probe.gameObject(), "SpinProbe", "changed", {}});
    Prefs::setInt(keys::totalCash, 0);

    std::atomic<bool> done{false};
    std::thread clock([&] {
        for (double t = 0; !done; t += 0.005) {
            ads->primary().server().advanceTo(t);
            ads->secondary().server().advanceTo(t);
            std::this_thread::yield();
        }
    });
    int watched = 0, skipped = 0, spent = 0;
    bool onScreen = false;
    for (int frame = 0; frame < 6000; ++frame) {
        AdOverlay& overlay = ads->overlay();
        if (overlay.showing() && !onScreen) {
            onScreen = true;
            // Every third video is skipped; the rest are watched to their end.
            if ((watched + skipped) % 3 == 2) {
                EXPECT_EQ(overlay.skip(), std::nullopt);
                ++skipped;
            } else {
                EXPECT_EQ(overlay.finish(), std::nullopt);
                ++watched;
            }
        } else if (overlay.showing() && overlay.state().closeShown) {
            EXPECT_EQ(overlay.close(), std::nullopt);
        } else if (!overlay.showing()) {
            onScreen = false;
            // A pending flag left by a skipped video is paid by the next watched one.
            if (frame % 20 == 0) {
                if (spins->ConsumeLife()) ++spent;
                Prefs::setInt(keys::freecash, 10);
                Prefs::setInt(keys::fortunwheeelcoins, 10);
                withAds([](AdsManager& a) { a.RewardedvideoAD(); });
            }
        }
        engine.frame(1.0 / 60);
    }
    done = true;
    clock.join();
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60);

    EXPECT_GT(watched, 5);
    EXPECT_GT(skipped, 2);
    EXPECT_EQ(Prefs::getInt(keys::totalCash), 5000 * watched);
    // The spin spent before each request comes back with each watched video.
    EXPECT_EQ(probe.givenBack, watched);
    EXPECT_GE(spent, watched);
    EXPECT_EQ(probe.offMainThread, 0);
}

}  // namespace
}  // namespace tillmark
