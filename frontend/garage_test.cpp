/*
 * Steps an engine frame by frame and checks what the garage spots, the browsing arrows and the
 * share script leave behind in transforms, preferences and flags. Each test builds its objects,
 * runs a frame so that the scripts start, and then calls the handlers directly, as a button would.
 */
#include "frontend/garage.hpp"

#include <gtest/gtest.h>

#include "core/keys.hpp"
#include "frontend/sharing.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

// GoogleTest builds a new fixture for each test, so each one has its own GameHost and engine.
class GarageTest : public ::testing::Test {
protected:
    Engine& engine() { return host.engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine().frame(1.0 / 60);
    }
    GameHost host{{"", "", 1, {}}};
};

TEST_F(GarageTest, SpotsPutTheirObjectOnTheTaggedOne) {
    GameObject& pos = engine().createObject("Pos");
    pos.setTag("pos");
    pos.transform().setPosition({1, 2, 3});
    GameObject& carPos = engine().createObject("CarPos");
    carPos.setTag("carPos");
    carPos.transform().setPosition({-4, 0, 9});
    carPos.transform().setEulerAngles({0, 90, 0});
    engine().setTimeScale(0.5);
    auto& a = engine().createObject("A").addComponent<carpositions>();
    // The spot is looked up in start, so a frame has to run before anything can be checked.
    frames(1);
    EXPECT_EQ(a.carps.get(), &pos);
    EXPECT_EQ(a.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_DOUBLE_EQ(engine().timeScale(), 0.5);  // only the "carPos" one sets the time scale
    auto& b = engine().createObject("B").addComponent<carpositionss>();
    frames(1);
    EXPECT_EQ(b.carps.get(), &carPos);
    EXPECT_NEAR(b.transform().position().x, -4, 1e-5);
    // The angle is read back out of a stored rotation, so it is compared with a tolerance.
    EXPECT_NEAR(b.transform().eulerAngles().y, 90, 1e-3);
    EXPECT_DOUBLE_EQ(engine().timeScale(), 1);
    // No spot in the scene: the object stays where it is.
    engine().destroy(pos);
    // The destroyed spot gets a frame to go before C looks for the same tag.
    frames(1);
    GameObject& c = engine().createObject("C");
    c.transform().setPosition({7, 7, 7});
    c.addComponent<carpositions>();
    frames(1);
    EXPECT_EQ(c.transform().position(), (Vec3{7, 7, 7}));
}

TEST_F(GarageTest, TheArrowsGoRoundTheTwentySlots) {
    GameObject& o = engine().createObject("Garage");
    auto& garage = o.addComponent<planeselection>();
    auto& arrows = o.addComponent<vehicleBrowser>();
    arrows.garage = &garage;
    // The first frame runs planeselection::start, which stores the slot it shows; the arrows then
    // count from there.
    frames(1);
    arrows.previous();
    EXPECT_EQ(Prefs::getInt(keys::carselect_tempo), 19);
    arrows.next();
    EXPECT_EQ(Prefs::getInt(keys::carselect_tempo), 0);
    arrows.next();
    EXPECT_EQ(Prefs::getInt(keys::carselect_tempo), 1);
    Prefs::setInt(keys::carselect_tempo, 42);  // a damaged value starts again from slot 0
    arrows.next();
    EXPECT_EQ(Prefs::getInt(keys::carselect_tempo), 1);
}

TEST_F(GarageTest, AShareLeftOpenWhenItsObjectGoesAwayDoesNotBlockTheNext) {
    GameObject& o = engine().createObject("Sharing");
    GameObject& dialog = engine().createObject("Dialog");
    auto& share = o.addComponent<SHAREIT>();
    share.shareDialog = &dialog;
    frames(1);
    share.ShareText();
    EXPECT_TRUE(share.isProcessing);
    // Switching the object off must both clear the flag and take the dialog down, and the second
    // ShareText shows that a new share can begin.
    o.setActive(false);  // the panel closes with the dialog still up
    EXPECT_FALSE(share.isProcessing);
    EXPECT_FALSE(dialog.activeSelf());
    o.setActive(true);
    share.ShareText();
    EXPECT_TRUE(share.isProcessing);
    EXPECT_TRUE(dialog.activeSelf());
    // The application's own focus coming back ends it too.
    engine().setApplicationFocus(false);
    // Focus is dropped first so that its return is a real change, and one more frame runs before
    // the flag is checked.
    engine().setApplicationFocus(true);
    frames(1);
    EXPECT_FALSE(share.isProcessing);
}

}  // namespace
}  // namespace tillmark
