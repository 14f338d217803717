/*
 * Checks the field's looks on objects placed through the world fixture. A cell's trigger is
 * switched off by hand in place of a tool, each crop mode is tried on the same three cells, and a
 * follower is compared with its vehicle before and after a turn.
 */
#include "gameplay/field_look.hpp"

#include <gtest/gtest.h>

#include "gameplay/world_fixture_test.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

struct FieldLook : WorldFixture {};

TEST_F(FieldLook, AWorkedCellShowsItsWorkedLookForGood) {
    GameObject& cell = at("Cell", {}, "plough");
    auto& trigger = cell.addComponent<BoxCollider>();
    trigger.isTrigger = true;
    auto& look = cell.addComponent<Renderer>();
    auto dry = std::make_shared<Material>(), wet = std::make_shared<Material>();
    look.sharedMaterial = dry;
    auto& cellLook = cell.addComponent<CellLook>();
    cellLook.worked = wet;
    frames(2);
    EXPECT_EQ(look.sharedMaterial, dry);
    trigger.setEnabled(false);  // what the watering counter does to a counted cell
    frames(1);
    EXPECT_EQ(look.sharedMaterial, wet);
    EXPECT_FALSE(cellLook.enabled());
    trigger.setEnabled(true);  // nothing brings the old look back
    // The old material is put back by hand: a script still watching would replace it, since the
    // swap needs nothing but a trigger that is off or a second start.
    look.sharedMaterial = dry;
    frames(1);
    EXPECT_EQ(look.sharedMaterial, dry);
}

TEST_F(FieldLook, EveryCellTakesTheCropOfTheMode) {
    GameObject& cells = at("Cells", {});
    for (int i = 0; i < 3; ++i) {
        GameObject& cell = host.engine().createObject("Cell", &cells);
        cell.addComponent<Renderer>().mesh = "box";
    }
    struct Case {
        int mode;
        const char* stalks;
    };
    for (const Case& c : {Case{5, "sunflower"}, Case{2, "cotton"}, Case{0, "wheat"}, Case{9, "wheat"}}) {
        Prefs::setInt("modeselectionz", c.mode);
        auto& crop = at("Field", {}).addComponent<CropOfMode>();
        crop.cells = &cells;
        crop.stalkMeshes = {"wheat", "cotton", "rice", "soyabean", "sunflower", "corn"};
        frames(1);
        for (GameObject* cell : cells.children()) EXPECT_EQ(cell->getComponent<Renderer>()->mesh, c.stalks) << "mode " << c.mode;
        // Removed before the next mode, so one crop script at a time dresses the shared cells.
        destroy(crop.gameObject());
    }
}

TEST_F(FieldLook, AFollowerRidesBehindThePlayersVehicleAsItTurns) {
    // Inactive but with the same tag, so the follower has to pass it over.
    at("Parked", {50, 0, 50}, "Player").setActive(false);
    GameObject& vehicle = at("Tractor", {10, 1, 20}, "Player");
    auto& trail = at("Trail", {}).addComponent<VehicleFollower>();
    trail.offset = {0, -0.5f, -3};
    frames(1);
    Vec3 p = trail.transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 0.5f, 1e-4);
    EXPECT_NEAR(p.z, 17, 1e-4);
    vehicle.transform().setEulerAngles({0, 90, 0});  // facing +x: behind is -x
    // A quarter turn swings the 3 units behind from -z to -x: x is 10 - 3 = 7 and z is back at 20.
    frames(1);
    p = trail.transform().position();
    EXPECT_NEAR(p.x, 7, 1e-4);
    EXPECT_NEAR(p.z, 20, 1e-4);
    EXPECT_NEAR(trail.transform().eulerAngles().y, 90, 1e-3);
}

}  // namespace
}  // namespace tillmark
