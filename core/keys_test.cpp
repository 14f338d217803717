/*
 * Checks the preference-key helpers against literal key strings, and the percentage text for a
 * count of finished field cells. Most key tests compare plain return values. The bought-flag test
 * installs a store of its own, so the values it writes under literal keys are the ones the helpers
 * read back.
 */
#include "core/keys.hpp"

#include "core/field_progress.hpp"

#include <gtest/gtest.h>

#include "platform/prefs/prefs.hpp"

#include "platform/engine/engine.hpp"

namespace tillmark::keys {
namespace {

TEST(Keys, ModeProgressKeysAndCrops) {
    EXPECT_EQ(modeProgressKey(1), "levels0");
    EXPECT_EQ(modeProgressKey(6), "levels5");
    EXPECT_FALSE(modeProgressKey(0));
    EXPECT_FALSE(modeProgressKey(7));
    EXPECT_STREQ(cropName(5), "Sunflower");
    EXPECT_STREQ(cropName(0), "");
}

TEST(Keys, VehicleNumbersSkipTen) {
    struct Case {
        int vehicle;
        std::optional<int> slot;
    };
    // Number 10 has no slot, so above it a vehicle's number is one more than its slot: 11 sits in
    // slot 10 and 20 in slot 19.
    const Case cases[] = {{1, 1}, {9, 9}, {10, std::nullopt}, {11, 10}, {20, 19}, {0, std::nullopt},
                          {21, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(garageSlotOfVehicle(c.vehicle), c.slot) << c.vehicle;
        if (c.slot) {
            EXPECT_EQ(vehicleOfGarageSlot(*c.slot), c.vehicle);
        }
    }
    EXPECT_FALSE(vehicleOfGarageSlot(0));  // the free vehicle has no number
    EXPECT_EQ(boughtKey(11), "unlock11");
    EXPECT_EQ(timedUnlockKey(5), "TRACTOR_lock5");
    EXPECT_EQ(rewardFlagKey(20), "TRACTOR20");
    EXPECT_EQ(decalKey(4), "UNlocktatto4");
}

TEST(Keys, BoughtFlagsHoldTheirOwnNumber) {
    Engine engine;
    PrefsStore store("");
    Prefs::setStore(&store);
    store.setInt("unlock11", 10);
    // A value under the key is not enough: vehicle 11 counts as bought only when the stored number
    // is 11 itself.
    EXPECT_FALSE(isBought(11));
    store.setInt("unlock11", 11);
    EXPECT_TRUE(isBought(11));
    store.setFloat("unlock5", 5.0f);  // another type reads as not bought
    EXPECT_FALSE(isBought(5));
    store.setInt("UNlocktatto4", 4);
    EXPECT_TRUE(isDecalUnlocked(4));
    EXPECT_FALSE(isDecalUnlocked(3));
}

}  // namespace
}  // namespace tillmark::keys

namespace tillmark {
namespace {

TEST(FieldProgress, PercentTextRoundsHalvesToEven) {
    struct Case {
        float cells;
        const char* text;
    };
    // The texts fit 220 cells for 100 %: 100 cells make 45.45 and print 45. Both 209 (95.0) and
    // 210 (95.45) print 95, so the text cannot tell them apart and the limit is checked on the
    // unrounded percentage below.
    const Case cases[] = {
        {0, "0 % Done !"},     {100, "45 % Done !"},  {209, "95 % Done !"}, {210, "95 % Done !"},
        {220, "100 % Done !"}, {221, "100 % Done !"}, {11, "5 % Done !"},   // 5.0
        {1.1f, "0 % Done !"},  // 0.5 goes to even
        {3.3f, "2 % Done !"},  // 1.5 goes to even
    };
    for (const Case& c : cases) EXPECT_EQ(percentDoneText(c.cells), c.text) << c.cells;
    EXPECT_LE(fieldPercent(209), 95.0f);  // the 209th cell does not end a field stage
    EXPECT_GT(fieldPercent(210), 95.0f);
}

}  // namespace
}  // namespace tillmark
