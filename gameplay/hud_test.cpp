/*
 * Runs the HUD scripts in a scene built in code, with a tractor whose speed and pedals the tests
 * set directly. The prefs and the level number are the inputs, frames() and seconds() let the
 * scripts catch up, and the labels, the map picture and the marks are then read back. The handles
 * are filled by hand, so they are set before the first frames() call.
 */
#include "gameplay/hud.hpp"

#include <gtest/gtest.h>

#include "core/shared_services.hpp"
#include "gameplay/drive_controllers.hpp"
#include "gameplay/navigation.hpp"
#include "gameplay/world_fixture_test.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

struct Hud : WorldFixture {
    GameObject& vehicle = at("Tractor", {0, 5, 0}, "Player");
    Rigidbody& body = vehicle.addComponent<Rigidbody>();
    TractorControlFLAT& drive = vehicle.addComponent<TractorControlFLAT>();
    Hud() {
        vehicle.addComponent<BoxCollider>();
        // Without gravity the tractor doesn't fall from its start 5 m up, and a case's velocity
        // gains no downward part.
        body.useGravity = false;
    }
    Text& label(const char* name) { return at(name, {}).addComponent<Text>(); }
};

TEST_F(Hud, ReadsOutTheSpeedTheGearAndTheTool) {
    // Level 2 reads toolNames[1], the Plough.
    GuiManagers::lvlNumber = 2;
    auto& hud = at("Hud", {}).addComponent<DriveHud>();
    Text& speed = label("Speed");
    Text& gear = label("Gear");
    Text& tool = label("Tool");
    hud.speed = &speed;
    hud.gear = &gear;
    hud.tool = &tool;
    hud.toolNames = {"Front Blade", "Plough"};
    Prefs::setInt("allfollow", 10);
    frames(2);
    EXPECT_EQ(speed.text, "0 km/h");
    EXPECT_EQ(gear.text, "F");
    EXPECT_EQ(tool.text, "Take the Plough");
    struct Case {
        Vec3 velocity;
        bool backPedal;
        const char* speed;
        const char* gear;
    };
    // Metres per second times 3.6: 5 reads 18, and -3 gives 10.8 without its sign, shown as 11.
    // The second case brakes while still rolling forward, which stays F; at a standstill the pedal
    // decides.
    for (const Case& c : {Case{{0, 0, 5}, false, "18 km/h", "F"}, Case{{0, 0, 5}, true, "18 km/h", "F"},
                          Case{{0, 0, -3}, false, "11 km/h", "R"}, Case{{0, 0, 0}, true, "0 km/h", "R"}}) {
        body.setVelocity(c.velocity);
        c.backPedal ? drive.onBreak() : drive.onLeave();
        frames(1);
        EXPECT_EQ(speed.text, c.speed);
        EXPECT_EQ(gear.text, c.gear) << c.speed << (c.backPedal ? " with the brake pedal" : "");
    }
    Prefs::setInt("allfollow", 100);
    frames(1);
    EXPECT_EQ(tool.text, "Tool: Plough");
}

TEST_F(Hud, TheMapCountsTheWorkedCellsAndKeepsAFarTargetAtItsEdge) {
    GuiManagers::lvlNumber = 1;
    GameObject& cells = at("Cells", {});
    std::vector<GameObject*> made;
    for (int i = 0; i < 4; ++i) {
        GameObject& c = host.engine().createObject("Cell", &cells);
        c.transform().setPosition({3.0f * static_cast<float>(i), 0, 10});
        c.addComponent<BoxCollider>().isTrigger = true;
        made.push_back(&c);
    }
    GameObject& arrow = host.engine().createObject("Arrow", &vehicle);
    auto& aim = arrow.addComponent<lookscript>();
    // At x = 500 this lies outside both the painted ground and the 200 m the map shows.
    GameObject& target = at("Home", {500, 0, 0}, "home");
    GameObject& picture = at("MiniMap", {});
    auto& image = picture.addComponent<Image>();
    image.size = {200, 200};
    GameObject& mark = host.engine().createObject("Vehicle", &picture);
    mark.addComponent<Image>().size = {18, 18};
    GameObject& dot = host.engine().createObject("Target", &picture);
    dot.addComponent<Image>().size = {16, 16};
    auto& map = at("Hud", {}).addComponent<FarmMap>();
    map.image = &image;
    map.vehicleMark = &mark;
    map.targetMark = &dot;
    map.fields = {&cells};
    map.worldMin = {-100, -100};
    map.worldMax = {100, 100};
    Prefs::setInt("allfollow", 300);
    frames(2);
    EXPECT_EQ(map.workedCells, 0);
    ASSERT_TRUE(image.texture);
    // The test never sets the target; the arrow has found it by itself.
    EXPECT_EQ(aim.targets.get(), &target);
    // The picture is painted when read: the cells 10 m north of the vehicle
    // lie on row 57, cell 0 at columns 63-64, cell 2 at 66-67.
    auto pixel = [&](int x, int y) { return image.texture->getPixel(x, y); };
    // 200 m over 128 pixels makes 1.5625 m a pixel. 10 m north is 6.4 rows above the middle at 64,
    // hence row 57; cell 2, 6 m east, is 3.84 columns right of it, hence column 67.
    const Color32 todo = pixel(63, 57), ground = pixel(10, 10);
    EXPECT_NE(todo, ground);
    EXPECT_EQ(pixel(67, 57), todo);
    const std::uint64_t shown = image.texture->version();
    destroy(*made[0]);                                   // cut away
    made[1]->getComponent<BoxCollider>()->setEnabled(false);  // sprayed
    // Waits just past one repaint interval; both ways of working a cell must then count.
    seconds(map.repaintSeconds + 0.05);
    EXPECT_EQ(map.workedCells, 2);
    EXPECT_NE(image.texture->version(), shown);  // the renderer uploads it again
    EXPECT_NE(pixel(63, 57), todo);
    EXPECT_NE(pixel(63, 57), ground);
    EXPECT_EQ(pixel(67, 57), todo);
    // Far to the east: the dot waits at the right edge, level with the vehicle.
    const Image* d = dot.getComponent<Image>();
    EXPECT_GT(d->position.x + d->size.x / 2, 180);
    EXPECT_NEAR(d->position.y + d->size.y / 2, 100, 2);
    // The vehicle's arrow sits in the middle, turned with it.
    const Image* m = mark.getComponent<Image>();
    EXPECT_NEAR(m->position.x + m->size.x / 2, 100, 1e-3);
    vehicle.transform().setEulerAngles({0, 90, 0});
    frames(1);
    // A right turn of 90 degrees is -90 about the picture's z axis, read back as 270.
    EXPECT_NEAR(mark.transform().localEulerAngles().z, 270, 1e-2);
}

}  // namespace
}  // namespace tillmark
