/*
 * Runs two hosts one after the other and carries an interstitial handle from the first into the
 * second, to check that a handle whose network is gone stays silent and shows nothing.
 */
#include "platform/ads/ad_services.hpp"

#include <gtest/gtest.h>

#include "platform/host/game_host.hpp"

namespace tillmark {
namespace {

TEST(AdServices, EveryRunHasItsOwnAdvertisingAndAHandleOutlivingItDoesNothing) {
    std::shared_ptr<InterstitialAd> kept;
    int heard = 0;
    for (int run = 0; run < 2; ++run) {
        GameHost host({"", "", 3, {}});
        AdServices* ads = AdServices::of(host.engine());
        ASSERT_TRUE(ads);
        EXPECT_FALSE(ads->overlay().showing());
        ads->primary().server().setFill(true);
        if (kept) {
            // Clears the count left by the first run, so anything the old handle reports during
            // the next two seconds (120 frames) would show.
            heard = 0;
            kept->loadAd({});  // its network went with the last run
            kept->show();
            for (int i = 0; i < 120; ++i) host.engine().frame(1.0 / 60);
            EXPECT_EQ(heard, 0);
            EXPECT_FALSE(ads->overlay().showing());
        }
        kept = ads->primary().createInterstitial("inter-unit");
        kept->loaded.subscribe([&heard] { ++heard; });
        kept->failedToShow.subscribe([&heard](const AdError&) { ++heard; });
        kept->loadAd({});
        auto inFlight = ads->primary().createRewarded("rewarded-unit");
        for (int i = 0; i < 120; ++i) host.engine().frame(1.0 / 60);
        // Exactly one notification, from the new handle's load.
        EXPECT_EQ(heard, 1);
        inFlight->loadAd({});  // still loading when the run ends
    }
}

}  // namespace
}  // namespace tillmark
