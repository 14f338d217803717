#include "core/vehicles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark::vehicles {
namespace {

TEST(Vehicles, RatingTableHasTwentyOneRows) {
    struct Case {
        int index;
        Ratings want;
    };
    // First, last, and the rows the garage's bars are checked against.
    const Case cases[] = {{0, {0.5f, 0.6f, 0.7f, 0.9f}}, {3, {0.9f, 0.3f, 0.9f, 0.6f}}, {4, {0.6f, 1.0f, 0.8f, 0.9f}},
                          {9, {1.0f, 0.8f, 0.8f, 1.0f}}, {19, {0.88f, 0.7f, 0.6f, 0.5f}}, {20, {1.0f, 0.9f, 0.9f, 0.99f}}};
    for (const Case& c : cases) {
        auto r = ratings(c.index);
        ASSERT_TRUE(r) << c.index;
        EXPECT_FLOAT_EQ(r->comfort, c.want.comfort) << c.index;
        EXPECT_FLOAT_EQ(r->brakes, c.want.brakes) << c.index;
        EXPECT_FLOAT_EQ(r->engine, c.want.engine) << c.index;
        EXPECT_FLOAT_EQ(r->landinggear, c.want.landinggear) << c.index;
    }
    EXPECT_FALSE(ratings(-1));
    EXPECT_FALSE(ratings(21));
}

TEST(Vehicles, PricesRiseByTwentyThousandThenAlternate) {
    EXPECT_FALSE(price(0));
    EXPECT_FALSE(price(20));
    for (int s = 1; s <= 9; ++s) EXPECT_EQ(price(s), 20000 * s) << s;
    const int above[] = {200000, 200000, 250000, 200000, 250000, 200000, 250000, 250000, 200000, 250000};
    for (int s = 10; s < kSlots; ++s) EXPECT_EQ(price(s), above[s - 10]) << s;
}

TEST(Vehicles, HandlingFollowsTheBars) {
    // Whatever the formula, a better bar never drives worse.
    for (int a = 0; a < kSlots; ++a)
        for (int b = 0; b < kSlots; ++b) {
            const Ratings ra = *ratings(a), rb = *ratings(b);
            const Handling ha = handling(a), hb = handling(b);
            if (ra.engine > rb.engine) {
                EXPECT_GT(ha.motorTorque, hb.motorTorque) << a << " " << b;
                EXPECT_GT(ha.topSpeed, hb.topSpeed) << a << " " << b;
            }
            if (ra.brakes > rb.brakes) EXPECT_GT(ha.brakeTorque, hb.brakeTorque) << a << " " << b;
            if (ra.landinggear > rb.landinggear) EXPECT_GT(ha.spring, hb.spring) << a << " " << b;
            if (ra.comfort > rb.comfort) EXPECT_GT(ha.damper, hb.damper) << a << " " << b;
        }
}

TEST(Vehicles, TwentyDifferentLooks) {
    std::set<std::string> names;
    std::set<int> paints;
    int cabs = 0;
    std::set<SizeClass> sizes;
    for (int s = 0; s < kSlots; ++s) {
        const Looks& l = looks(s);
        names.insert(l.name);
        paints.insert(l.paint);
        cabs += l.cab;
        sizes.insert(l.size);
        EXPECT_GT(l.rearWheel, l.frontWheel) << s;
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(paints.size(), 20u);
    EXPECT_GT(cabs, 0);
    EXPECT_LT(cabs, kSlots);
    EXPECT_EQ(sizes.size(), 3u);
}

TEST(Vehicles, StoredPaintOutlivesTheRun) {
    const std::string dir = ::testing::TempDir() + "vehicles_paint";
    std::filesystem::remove_all(dir);
    {
        GameHost host({dir, "", 1, {}});
        EXPECT_EQ(storedPaint(4), looks(4).paint);  // never painted: the factory paint
        storePaint(4, 17);
        storePaint(4, 25);  // no such paint: kept as it was
        storePaint(20, 3);  // no such slot
        EXPECT_EQ(storedPaint(4), 17);
        Prefs::setInt(paintKey(5), -2);  // a damaged value reads as the factory paint
        EXPECT_EQ(storedPaint(5), looks(5).paint);
    }
    GameHost again({dir, "", 1, {}});
    EXPECT_EQ(storedPaint(4), 17);
    EXPECT_FALSE(Prefs::hasKey(paintKey(20)));
}

}  // namespace
}  // namespace tillmark::vehicles
