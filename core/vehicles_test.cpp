/*
 * Checks the vehicle tables and what is worked out from them: ratings, prices, drive values, looks
 * and the stored paint. Some tests compare with literal numbers, while others state a rule that
 * has to hold over all the slots, so they keep their worth when a table is tuned. Model names are
 * also looked up in the model library. The paint test starts two hosts one after the other on the
 * same directory to show what survives a run.
 */
#include "core/vehicles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/models.hpp"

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
        // Has to stop the test on failure, since the lines below read through the optional.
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
    // Entry 0 is slot 10, hence the s - 10 below.
    const int above[] = {200000, 200000, 250000, 200000, 250000, 200000, 250000, 250000, 200000, 250000};
    for (int s = 10; s < kSlots; ++s) EXPECT_EQ(price(s), above[s - 10]) << s;
}

TEST(Vehicles, HandlingFollowsTheBars) {
    // Whatever the formula, a better bar never drives worse.
    for (int a = 0; a < kSlots; ++a)
        for (int b = 0; b < kSlots; ++b) {
            // The loops visit each pair in both orders, so testing only "greater" covers both
            // directions. Equal bars are left unchecked. The optionals can be read directly
            // because a and b stay within 0..19.
            const Ratings ra = *ratings(a), rb = *ratings(b);
            const Handling ha = handling(a), hb = handling(b);
            if (ra.engine > rb.engine) {
                EXPECT_GT(ha.motorTorque, hb.motorTorque) << a << " " << b;
                EXPECT_GT(ha.topSpeed, hb.topSpeed) << a << " " << b;
            }
            if (ra.brakes > rb.brakes) {
                EXPECT_GT(ha.brakeTorque, hb.brakeTorque) << a << " " << b;
            }
            if (ra.landinggear > rb.landinggear) {
                EXPECT_GT(ha.spring, hb.spring) << a << " " << b;
            }
            if (ra.comfort > rb.comfort) {
                EXPECT_GT(ha.damper, hb.damper) << a << " " << b;
            }
        }
}

TEST(Vehicles, FreeTractorDrivesAsTheLevelWasTuned) {
    // The level's recorded drives were made with these values.
    const Handling h = handling(0);
    // Exact comparison works here: slot 0 is measured against itself, so each formula adds a slope
    // times zero to the tuned value.
    EXPECT_EQ(h.motorTorque, 440.0f);
    EXPECT_EQ(h.topSpeed, 24.8f);
    EXPECT_EQ(h.brakeTorque, 150.0f);
    EXPECT_EQ(h.spring, 20000.0f);
    EXPECT_EQ(h.damper, 2000.0f);
    for (int s = 0; s < kSlots; ++s) {
        // Wheel speed is 4.5 % under the true speed: 25 to 40 km/h on the ground.
        EXPECT_GE(handling(s).topSpeed * 1.047f, 25.0f) << s;
        // With the present table the weakest engine bar, 0.6, gives 24.5 * 1.047 = 25.7, and the
        // strongest, 0.9, gives 32.8 * 1.047 = 34.3. A new rating or slope has to stay within both
        // limits.
        EXPECT_LE(handling(s).topSpeed * 1.047f, 40.0f) << s;
        EXPECT_GT(handling(s).brakeTorque, 0.0f) << s;
    }
}

TEST(Vehicles, TwentyDifferentLooks) {
    // The sets drop duplicates, so a size of 20 after the loop means that no two slots shared a
    // value.
    std::set<std::string> names, models;
    std::set<int> paints;
    int cabs = 0;
    std::set<SizeClass> sizes;
    std::set<BodyStyle> styles;
    for (int s = 0; s < kSlots; ++s) {
        const Looks& l = looks(s);
        names.insert(l.name);
        paints.insert(l.paint);
        // The bool adds 0 or 1. The checks after the loop ask for some vehicles with a cab and
        // some without.
        cabs += hasCab(l.style);
        sizes.insert(l.size);
        styles.insert(l.style);
        // Paint is left out of the combined name on purpose. Slots 4 and 9 share the body
        // "heavy:short" and differ here only by their grey and white rims, so giving them the same
        // rims would fail the count.
        models.insert(bodyModel(s) + " " + wheelModel(s, true));
        EXPECT_GT(l.rearWheel, l.frontWheel) << s;
        EXPECT_TRUE(Models::known(bodyModel(s))) << bodyModel(s);
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(wheelModel(s, true).rfind("tractor_wheel:rear:", 0), 0u) << s;
        EXPECT_TRUE(Models::known(wheelModel(s, true))) << wheelModel(s, true);
        EXPECT_TRUE(Models::known(wheelModel(s, false))) << wheelModel(s, false);
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(paints.size(), 20u);
    EXPECT_GT(cabs, 0);
    EXPECT_LT(cabs, kSlots);
    EXPECT_EQ(sizes.size(), 3u);
    EXPECT_EQ(styles.size(), 5u);
    // Even in one paint no two slots are the same model.
    EXPECT_EQ(models.size(), 20u);
    EXPECT_EQ(bodyModel(2), "tractor_body:utility:long");
}

TEST(Vehicles, StoredPaintOutlivesTheRun) {
    const std::string dir = ::testing::TempDir() + "vehicles_paint";
    // Removes what an earlier run of the test may have left, or slot 4 would not start unpainted.
    std::filesystem::remove_all(dir);
    {
        // The inner block ends this host before the second one starts, so the paint read at the
        // end has to come from the directory and not from memory.
        GameHost host({dir, "", 1, {}});
        EXPECT_EQ(storedPaint(4), looks(4).paint);  // never painted: the factory paint
        storePaint(4, 17);
        storePaint(4, 25);  // no such paint: kept as it was
        storePaint(20, 3);  // no such slot
        EXPECT_EQ(storedPaint(4), 17);
        // Written past storePaint(), which would refuse -2.
        Prefs::setInt(paintKey(5), -2);  // a damaged value reads as the factory paint
        EXPECT_EQ(storedPaint(5), looks(5).paint);
    }
    GameHost again({dir, "", 1, {}});
    EXPECT_EQ(storedPaint(4), 17);
    // A refused slot must not leave a key behind either.
    EXPECT_FALSE(Prefs::hasKey(paintKey(20)));
}

}  // namespace
}  // namespace tillmark::vehicles
