#include "platform/ui/fortune_wheel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/services/random.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// Counts the wheel's hit notifications, sector by sector.
class WheelProbe : public Script {
public:
    void hit(int sector) { hits.push_back(sector); }
    static void describe(ClassBuilder<WheelProbe>& c) { c.method("hit", &WheelProbe::hit); }
    std::vector<int> hits;
};
TILLMARK_REGISTER(WheelProbe);

namespace {

constexpr double kFrame = 1.0 / 60;

class WheelTest : public ::testing::Test {
protected:
    explicit WheelTest(int sectors = 17) {
        Random::seed(20240611);
        GameObject& o = engine.createObject("Wheel");
        o.addComponent<Image>().size = {480, 480};
        wheel = &o.addComponent<FortuneWheel>();
        probe = &engine.createObject("Probe").addComponent<WheelProbe>();
        for (int i = 0; i < sectors; ++i) {
            wheel->sectorLabels.push_back(std::to_string(i));
            wheel->sectorHits.push_back({&probe->gameObject(), "WheelProbe", "hit", {ArgKind::Int, i, 0, {}}});
        }
        wheel->spinSeconds = 0.5f;
        engine.frame(kFrame);
    }
    void spinToRest() {
        wheel->Spin();
        for (int i = 0; i < 120 && wheel->spinning(); ++i) engine.frame(kFrame);
        ASSERT_FALSE(wheel->spinning());
    }

    Engine engine;
    FortuneWheel* wheel = nullptr;
    WheelProbe* probe = nullptr;
};

TEST_F(WheelTest, AtRestThePointerIsOnTheFirstSector) {
    // Sector 0 starts at the top and runs clockwise: the pointer is on its left edge.
    EXPECT_EQ(wheel->sectorUnderPointer(), 0);
    EXPECT_EQ(wheel->landingSector(), -1);
    EXPECT_TRUE(probe->hits.empty());
}

TEST_F(WheelTest, ASpinLandsOnTheSectorItChoseAndTellsItOnce) {
    for (int spin = 0; spin < 200; ++spin) {
        SCOPED_TRACE(spin);
        wheel->Spin();
        int chosen = wheel->landingSector();
        ASSERT_GE(chosen, 0);
        engine.frame(kFrame);
        // Pressed again while it turns: nothing changes.
        wheel->Spin();
        EXPECT_EQ(wheel->landingSector(), chosen);
        for (int i = 0; i < 120 && wheel->spinning(); ++i) engine.frame(kFrame);
        ASSERT_FALSE(wheel->spinning());
        ASSERT_EQ(probe->hits.size(), static_cast<std::size_t>(spin + 1));
        EXPECT_EQ(probe->hits.back(), chosen);
        EXPECT_EQ(wheel->sectorUnderPointer(), chosen);
        // The image turns with the wheel: clockwise is a negative turn about Z.
        double shown = wheel->gameObject().transform().localEulerAngles().z;
        double expected = std::fmod(360.0 - wheel->angle(), 360.0);
        EXPECT_NEAR(std::remainder(shown - expected, 360.0), 0, 1e-2);
        // Resting, it stays where it is.
        engine.frame(kFrame);
        EXPECT_EQ(probe->hits.size(), static_cast<std::size_t>(spin + 1));
    }
}

TEST_F(WheelTest, ItTurnsSeveralTimesAndSlowsDownSmoothlyToRest) {
    wheel->spinSeconds = 5;
    wheel->turns = 4;
    double before = wheel->angle();
    wheel->Spin();
    std::vector<double> speeds;
    double last = before;
    while (wheel->spinning()) {
        engine.frame(kFrame);
        double now = wheel->angle();
        if (wheel->spinning()) speeds.push_back(now - last);
        last = now;
    }
    ASSERT_GT(speeds.size(), 250u);
    EXPECT_GT(speeds.front(), 10);  // degrees a frame: a fast start
    for (std::size_t i = 1; i < speeds.size(); ++i) EXPECT_LE(speeds[i], speeds[i - 1] + 1e-9) << i;
    EXPECT_LT(speeds.back(), speeds.front() * 0.01);
    double travelled = 0;
    for (double s : speeds) travelled += s;
    EXPECT_GE(travelled, 4 * 360.0 - 1);
    EXPECT_LT(travelled, 5 * 360.0 + 1);
}

// A thousand spins with a fixed seed: each sector's share is within bounds
// that a wheel landing on any one sector twice as often would break.
TEST_F(WheelTest, EverySectorIsEquallyLikely) {
    constexpr int kSpins = 1000, kSectors = 17;
    std::vector<int> counts(kSectors);
    for (int spin = 0; spin < kSpins; ++spin) {
        spinToRest();
        ++counts[static_cast<std::size_t>(wheel->landingSector())];
    }
    ASSERT_EQ(probe->hits.size(), static_cast<std::size_t>(kSpins));
    const double expected = static_cast<double>(kSpins) / kSectors;
    double chiSquare = 0;
    for (int c : counts) {
        EXPECT_GT(c, 30);
        EXPECT_LT(c, 90);
        chiSquare += (c - expected) * (c - expected) / expected;
    }
    // 16 degrees of freedom: 39.25 is the 0.1 % point.
    EXPECT_LT(chiSquare, 39.25);
}

TEST(Wheel, EaseOutStartsFastAndEndsAtRest) {
    EXPECT_DOUBLE_EQ(wheelEaseOut(0), 0);
    EXPECT_DOUBLE_EQ(wheelEaseOut(1), 1);
    EXPECT_DOUBLE_EQ(wheelEaseOut(2), 1);
    EXPECT_GT(wheelEaseOut(0.1), 0.25);
    EXPECT_GT(wheelEaseOut(0.99), 0.999);
}

}  // namespace
}  // namespace tillmark
