/*
 * Spins the scene's wheel a thousand times and compares each change in the stored cash with the
 * label of the sector it landed on, then checks the clamp at the top of the int range. Both tests
 * begin with resetProcessStatics, so that objects held in statics by an earlier test do not carry
 * over.
 */
#include "ads/fortune_wheel_rewards.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/ui/fortune_wheel.hpp"

namespace tillmark {
namespace {

// What a sector's label promises: its cash, none for the jackpot's.
int promised(std::string label) {
    // Without this case std::stoi would stop at the first space and read the jackpot as 2.
    if (label == "2 500 000") return 0;
    return std::stoi(label);
}

int hitLines(const LogCapture& log) {
    return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(),
                                          [](const LogLine& l) { return l.text.starts_with("Hit Event"); }));
}

// The menu's wheel as the scene wires it: every landing pays what its sector
// says, once, and the jackpot sector pays nothing.
TEST(FortuneWheelRewards, EverySpinPaysItsSectorOnce) {
    resetProcessStatics();
    GameHost host({"", "", 11, {}});
    ASSERT_TRUE(host.loadNow("AdvertTest"));
    host.engine().frame(1.0 / 60);
    host.engine().findFirst<switchcamera>()->fortunewheelopen();
    auto* wheel = host.engine().findFirst<FortuneWheel>();
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(wheel->sectorCount(), 17u);
    ASSERT_EQ(wheel->sectorHits.size(), 17u);
    wheel->spinSeconds = 0.2f;
    LogCapture log;
    Prefs::setInt(keys::totalCash, 0);
    std::map<int, int> landings;
    long long paid = 0;
    for (int spin = 0; spin < 1000; ++spin) {
        int before = Prefs::getInt(keys::totalCash);
        wheel->Spin();
        // A spin of 0.2 seconds takes about 12 frames; the limit of 60 turns a wheel that does not
        // stop into a failure instead of a hang.
        for (int i = 0; i < 60 && wheel->spinning(); ++i) host.engine().frame(1.0 / 60);
        ASSERT_FALSE(wheel->spinning());
        int sector = wheel->landingSector();
        ++landings[sector];
        int expected = promised(wheel->sectorLabels[static_cast<std::size_t>(sector)]);
        ASSERT_EQ(Prefs::getInt(keys::totalCash) - before, expected) << "sector " << sector;
        // One more line per spin, no more and no fewer; this also covers the jackpot, where the
        // cash does not change.
        ASSERT_EQ(hitLines(log), spin + 1);
        paid += expected;
    }
    EXPECT_EQ(landings.size(), 17u);
    EXPECT_EQ(Prefs::getInt(keys::totalCash), paid);
    EXPECT_TRUE(log.contains("Hit Event 2 500 000"));
}

TEST(FortuneWheelRewards, CashStopsAtTheLimitOfItsKey) {
    resetProcessStatics();
    GameHost host({"", "", 0, {}});
    auto& payouts = host.engine().createObject("Payouts").addComponent<TestEvent>();
    Prefs::setInt(keys::totalCash, 2147483600);
    // The plain sum would be 2147484600, which is 953 past the largest int.
    payouts.HitEvent<1000>();
    EXPECT_EQ(Prefs::getInt(keys::totalCash), 2147483647);
}

}  // namespace
}  // namespace tillmark
