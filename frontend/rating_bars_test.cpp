/*
 * Drives the rating bars through the prefs, as the garage would, and checks the fills after a
 * counted number of frames. The fixture gives the script four slider objects; show() then writes a
 * vehicle and raises the switch flag, and the next frame acts on both. Limits allow for one
 * frame's growth, because a fill may end that far past its target.
 */
#include "frontend/rating_bars.hpp"

#include <gtest/gtest.h>

#include "core/keys.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

class RatingBarsTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.01;
    void SetUp() override {
        GameObject& o = host.engine().createObject("Ratings");
        for (auto* bar : {&bars.comfort, &bars.brakes, &bars.engine, &bars.landinggear}) {
            GameObject& b = host.engine().createObject("Bar", &o);
            b.addComponent<Slider>();
            *bar = &b;
        }
        script = &o.addComponent<speedcontroller>();
        script->comfort = bars.comfort;
        script->brakes = bars.brakes;
        script->engine = bars.engine;
        script->landinggear = bars.landinggear;
    }
    // Rounds to whole frames, so a quotient just under a whole number does not lose one.
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(s / kFrame + 0.5); i < n; ++i) host.engine().frame(kFrame);
    }
    // Both prefs are written before the next frame, so the script sees the new index together with
    // the flag.
    void show(int vehicle) {
        Prefs::setInt(keys::carselect_tempo, vehicle);
        Prefs::setString(keys::carselect_tempo_bigbool, "done");
    }
    float slider(GameObject* bar) { return bar->getComponent<Slider>()->value; }

    GameHost host{{"", "", 1, {}}};
    struct {
        GameObject *comfort, *brakes, *engine, *landinggear;
    } bars{};
    speedcontroller* script = nullptr;
};

TEST_F(RatingBarsTest, EachBarFillsAtItsOwnSpeedAndStopsAtItsRating) {
    show(9);  // comfort 1.0, landing gear 1.0
    // 124 frames at 0.8 a second make 0.992, just short; two more make 1.008.
    seconds(1.24);
    EXPECT_LT(script->comfortintnew, 1.0f);
    seconds(0.02);
    EXPECT_GE(script->comfortintnew, 1.0f);  // full at 1.25 s
    EXPECT_LT(script->landinggearintnew, 1.0f);
    // The total is now 5.06 s, which at 0.2 a second comes to 1.012.
    seconds(3.8);
    EXPECT_GE(script->landinggearintnew, 1.0f);  // full at 5 s
    EXPECT_EQ(Prefs::getString(keys::carselect_tempo_bigbool), "no");
    // Past its target by less than one frame's growth, and there it stays.
    EXPECT_LT(script->comfortintnew, 1.0f + 0.8f * kFrame + 1e-5f);
    const float settled = script->comfortintnew;
    seconds(1);
    EXPECT_FLOAT_EQ(script->comfortintnew, settled);
    EXPECT_FLOAT_EQ(slider(bars.comfort), 1.0f);  // the slider's range ends at 1
    EXPECT_NEAR(slider(bars.engine), 0.8f, 0.01f);
}

TEST_F(RatingBarsTest, ASwitchEmptiesEveryBarAndRefillsToTheNewRatings) {
    show(4);  // brakes 1.0
    // Brakes need 1 / 0.6, about 1.67 s, so two seconds fill them.
    seconds(2);
    EXPECT_GT(script->brakesintnew, 0.95f);
    show(3);  // brakes 0.3
    seconds(0.01);
    // One frame both empties the bar and grows it by 0.006, so it is small but not 0.
    EXPECT_LT(script->brakesintnew, 0.01f);
    EXPECT_LT(script->comfortintnew, 0.01f);
    seconds(3);
    EXPECT_NEAR(script->brakesintnew, 0.3f, 0.6f * kFrame + 1e-5f);
}

TEST_F(RatingBarsTest, AnIndexOutsideTheTableKeepsTheLastRow) {
    for (int bad : {25, -1}) {
        show(7);  // engine 0.7
        seconds(0.5);
        // Just the index changes and the flag stays down, so the bars are not emptied and go on
        // towards the last target. The engine bar needs 0.7 / 0.4 = 1.75 s and gets 2.5 s in all.
        Prefs::setInt(keys::carselect_tempo, bad);
        seconds(2);
        EXPECT_FLOAT_EQ(script->engineint, 0.7f) << bad;
        EXPECT_NEAR(script->engineintnew, 0.7f, 0.4f * kFrame + 1e-5f) << bad;
    }
    // Row 20 rates no garage slot but is read all the same.
    show(20);
    seconds(0.01);
    EXPECT_FLOAT_EQ(script->landinggearint, 0.99f);
}

TEST_F(RatingBarsTest, WithNoRowReadABarGrowsOneStepAndStops) {
    // No row has been read, so the targets are still 0. An empty bar is at its target, which still
    // counts as room to grow: it takes one step of 0.008 and is then past it.
    Prefs::setInt(keys::carselect_tempo, 99);
    seconds(1);
    EXPECT_FLOAT_EQ(script->comfortintnew, 0.8f * static_cast<float>(kFrame));
}

TEST_F(RatingBarsTest, PausedBarsHoldAndEnablingEmptiesThem) {
    show(2);
    seconds(0.5);
    const float at = script->engineintnew;
    host.engine().setTimeScale(0);
    seconds(1);
    EXPECT_FLOAT_EQ(script->engineintnew, at);
    host.engine().setTimeScale(1);
    // Switching the object off and on runs onEnable, which empties the fills without a frame in
    // between.
    script->gameObject().setActive(false);
    script->gameObject().setActive(true);
    EXPECT_FLOAT_EQ(script->engineintnew, 0);
}

}  // namespace
}  // namespace tillmark
