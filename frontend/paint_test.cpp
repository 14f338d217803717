/*
 * Builds small scenes in a test engine, fills in the fields of the garage and level scripts, lets
 * them run for a set number of 0.01 s frames, and reads back what the renderers ended up wearing.
 * Textures are compared by name, so the lists handed to the scripts must hold the named textures
 * in index order. The character switchers and the pixel copy are checked without running a frame;
 * the other tests need at least one after setup, since their scripts act on frames. The level
 * number is static state that outlives a test, so the test that changes it puts it back.
 */
#include "frontend/paint.hpp"

#include <gtest/gtest.h>

#include "core/shared_services.hpp"
#include "core/vehicles.hpp"
#include "frontend/garage_vehicle.hpp"
#include "gameplay/drive_controllers.hpp"
#include "platform/host/game_host.hpp"
#include "platform/physics/physics.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own host and engine
// and no objects left from the test before.
class PaintTest : public ::testing::Test {
protected:
    Engine& engine() { return host.engine(); }
    // Turns seconds into whole frames of 0.01 s. The added 0.5 rounds to the nearest frame: a
    // difference such as 0.55 - 0.45 may come out a hair under 0.1, and plain truncation would
    // then run 9 frames instead of 10.
    void seconds(double s) {
        for (int i = 0, n = static_cast<int>(s * 100 + 0.5); i < n; ++i) engine().frame(0.01);
    }
    // Gives an empty string both when there is no active material and when the material has no
    // main texture, so a check against "" means unpainted in either sense.
    static std::string textureOf(const Renderer& r) {
        const Material* m = r.activeMaterial();
        return m && m->mainTexture() ? m->mainTexture()->name() : "";
    }
    // Slot p holds the texture named "paint" plus p. The tests rely on that match: painting with
    // index 3 must show up as "paint3".
    std::vector<std::shared_ptr<Texture2D>> paints() {
        std::vector<std::shared_ptr<Texture2D>> out;
        std::string e;
        for (int p = 0; p < vehicles::kPaints; ++p) out.push_back(Textures::named("paint" + std::to_string(p), e));
        return out;
    }
    GameHost host{{"", "", 1, {}}};
};

// Eight parts are more than any of the three switchers paints (4, 2 and 6), so the loop also sees
// parts beyond the painted ones. Those must keep an empty texture and must not have been given a
// material of their own.
TEST_F(PaintTest, CharacterSwitchersPaintTheirNumberOfMaterialsEachItsOwn) {
    struct Case {
        std::function<void(GameObject&, GameObject&)> add;
        std::size_t painted;
    };
    const Case cases[] = {
        {[this](GameObject& o, GameObject& c) { auto& s = o.addComponent<changetexture2>(); s.myCharacter = &c; s.m_MainTexture = paints(); }, 4},
        {[this](GameObject& o, GameObject& c) { auto& s = o.addComponent<changetexture3>(); s.myCharacter = &c; s.m_MainTexture = paints(); }, 2},
        {[this](GameObject& o, GameObject& c) { auto& s = o.addComponent<changetexture4>(); s.myCharacter = &c; s.m_MainTexture = paints(); }, 6},
    };
    for (const Case& c : cases) {
        GameObject& character = engine().createObject("Character");
        std::vector<Renderer*> parts;
        for (int i = 0; i < 8; ++i)
            parts.push_back(&engine().createObject("Part", &character).addComponent<Renderer>());
        GameObject& switcher = engine().createObject("Switcher");
        c.add(switcher, character);
        // The case has hidden which class was added, so the method is reached by name through the
        // registry, and one call serves all three classes. It counts on the switcher being the
        // last component on its object. "eight" is the eighth paint, which is index 7, hence
        // "paint7" below.
        ScriptRegistry::instance().find(ScriptRegistry::instance().nameOf(*switcher.components().back()))
            ->method("eight")->call(*switcher.components().back(), {});
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(textureOf(*parts[i]), i < c.painted ? "paint7" : "") << c.painted << " " << i;
            EXPECT_EQ(parts[i]->hasOwnMaterial(), i < c.painted);
        }
    }
}

// Both renderers start on one shared material, which separates the two ways of painting: one gives
// its renderer a copy, the other writes to the material they share.
TEST_F(PaintTest, OwnAndSharedMaterialSwitchers) {
    auto shared = std::make_shared<Material>();
    Renderer& a = engine().createObject("A").addComponent<Renderer>();
    Renderer& b = engine().createObject("B").addComponent<Renderer>();
    a.sharedMaterial = b.sharedMaterial = shared;
    auto& own = a.gameObject().addComponent<changetexture>();
    auto& all = b.gameObject().addComponent<changetexture1>();
    own.m_MainTexture = all.m_MainTexture = paints();
    seconds(0.01);  // their first frame finds the renderers
    // The copy is painted first, while the shared material still has no texture. An empty name on
    // B then shows that A's paint went to a copy; painting the shared material first would hide
    // that.
    own.paint<3>();
    EXPECT_EQ(textureOf(a), "paint3");
    EXPECT_EQ(textureOf(b), "");  // only A's own copy
    all.paint<9>();
    EXPECT_EQ(textureOf(b), "paint9");
    EXPECT_EQ(shared->mainTexture()->name(), "paint9");  // everyone sharing it
}

// The times sit 0.05 s either side of the expected changes at 0.5, 2.0 and 3.5 s. That pins a
// first change after half a second and then one each 1.5 s, with room for rounding to frames.
TEST_F(PaintTest, TheBlinkerSwapsEveryOneAndAHalfSecondsOnScaledTime) {
    Renderer& r = engine().createObject("Lamp").addComponent<Renderer>();
    auto& blink = r.gameObject().addComponent<changetextureColor>();
    std::string e;
    blink.m_MainTexture = {Textures::named("lamp_on", e), Textures::named("lamp_off", e)};
    struct Check {
        double at;
        const char* texture;
    };
    const Check checks[] = {{0.45, ""}, {0.55, "lamp_on"}, {1.95, "lamp_on"}, {2.05, "lamp_off"},
                            {3.45, "lamp_off"}, {3.55, "lamp_on"}};
    double t = 0;
    for (const Check& c : checks) {
        // The listed times count from the start, so just the difference is run: going from 0.55 to
        // 1.95 takes 140 frames.
        seconds(c.at - t);
        t = c.at;
        EXPECT_EQ(textureOf(r), c.texture) << c.at;
    }
    engine().setTimeScale(0);
    seconds(3);
    EXPECT_EQ(textureOf(r), "lamp_on");
}

// A level with no texture of its own must leave the material as it was, which is why "white" is
// put on first: it differs from the four textures given to the script, so an unwanted change would
// show.
TEST_F(PaintTest, TheGroundTextureFollowsTheLevel) {
    struct Case {
        int level;
        const char* texture;  // the material starts with "white"
    };
    const Case cases[] = {{0, "white"}, {1, "grass"}, {4, "checker"}, {5, "white"}, {8, "white"},
                          {14, "white"}, {15, "grass"}, {18, "checker"}};
    std::string e;
    for (const Case& c : cases) {
        // A new material per case keeps the grounds of earlier cases, which stay in the engine,
        // from touching the one being checked.
        auto material = std::make_shared<Material>();
        material->setTexture("_MainTex", Textures::named("white", e));
        Renderer& r = engine().createObject("Ground").addComponent<Renderer>();
        r.sharedMaterial = material;
        auto& ground = r.gameObject().addComponent<landscapetexture>();
        ground.m_MainTexture = {Textures::named("grass", e), Textures::named("soil", e), Textures::named("circle", e),
                                Textures::named("checker", e)};
        // Set before the frame runs, because the script must find the level number in place when
        // it picks its texture.
        GuiManagers::lvlNumber = c.level;
        seconds(0.01);
        EXPECT_EQ(material->mainTexture()->name(), c.texture) << c.level;
    }
    // The number is shared by the whole process, so it goes back to 0 for the tests that follow.
    GuiManagers::lvlNumber = 0;
}

// At 0.5 s the bar must still be hidden and empty; at 1.1 s both objects must be showing and the
// fill must have begun.
TEST_F(PaintTest, TheFillIndicatorShowsAfterASecondAndLoops) {
    GameObject& bar = engine().createObject("Bar");
    Image& image = bar.addComponent<Image>();
    GameObject& back = engine().createObject("Back");
    auto& fill = engine().createObject("Loader").addComponent<imageColor>();
    fill.ima = &image;
    fill.image = &bar;
    fill.images = &back;
    seconds(0.5);
    EXPECT_FALSE(bar.activeSelf());
    EXPECT_FLOAT_EQ(image.fillAmount, 0);
    seconds(0.6);
    EXPECT_TRUE(bar.activeSelf() && back.activeSelf());
    EXPECT_GT(image.fillAmount, 0);
    float highest = 0;
    // Looks after each of 300 frames, since the top of a loop lasts a short time and a single look
    // at the end could miss it. Together the two limits place the turning point: the fill gets
    // above 0.97 but starts over before it is seen at 0.98.
    for (int i = 0; i < 300; ++i) {
        seconds(0.01);
        highest = std::max(highest, image.fillAmount);
        EXPECT_LT(image.fillAmount, 0.98f);
    }
    EXPECT_GT(highest, 0.97f);
}

// One pixel that must change sits beside one that must not, so copying everything, or recolouring
// everything, fails the test.
TEST_F(PaintTest, CopyTexture2DTurnsPureGreenRed) {
    Texture2D source(2, 1);
    source.setPixel(0, 0, {0, 255, 0, 255});
    source.setPixel(1, 0, {0, 0, 255, 255});
    auto copy = TextureExtention::CopyTexture2D(source);
    ASSERT_EQ(copy->width(), 2);
    ASSERT_EQ(copy->height(), 1);
    EXPECT_EQ(copy->getPixel(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(copy->getPixel(1, 0), (Color32{0, 0, 255, 255}));
    // Nearly green, or green seen through, is not green.
    Texture2D near(2, 1);
    // Each pixel is one step away from pure green in a single channel, red 1 in the first and
    // alpha 254 in the second, so a match with any tolerance would be caught.
    near.setPixel(0, 0, {1, 255, 0, 255});
    near.setPixel(1, 0, {0, 255, 0, 254});
    auto kept = TextureExtention::CopyTexture2D(near);
    EXPECT_EQ(kept->getPixel(0, 0), (Color32{1, 255, 0, 255}));
    EXPECT_EQ(kept->getPixel(1, 0), (Color32{0, 255, 0, 254}));
    EXPECT_EQ(source.getPixel(0, 0), (Color32{0, 255, 0, 255}));  // the source is left alone
}

// Runs the whole chain for slot 3: stored paint, handling figures, wheel springs, models and the
// placing of the wheel meshes after one frame.
TEST_F(PaintTest, ALevelsVehicleDrivesAndWearsItsSlot) {
    GameObject& tractor = engine().createObject("Tractor");
    tractor.addComponent<Rigidbody>();
    auto& drive = tractor.addComponent<TractorControlFLAT>();
    WheelCollider* wheels[4];
    for (int i = 0; i < 4; ++i) wheels[i] = &engine().createObject("Wheel", &tractor).addComponent<WheelCollider>();
    drive.WheelFL = wheels[0];
    drive.WheelFR = wheels[1];
    drive.WheelRL = wheels[2];
    drive.WheelRR = wheels[3];
    GameObject& model = engine().createObject("Model", &tractor);
    Renderer& body = engine().createObject("Body", &model).addComponent<Renderer>();
    Renderer* meshes[4];
    for (int i = 0; i < 4; ++i) meshes[i] = &engine().createObject("Mesh", &tractor).addComponent<Renderer>();
    drive.WheelFLtransform = &meshes[0]->gameObject();
    drive.WheelFRtransform = &meshes[1]->gameObject();
    drive.WheelRLtransform = &meshes[2]->gameObject();
    drive.WheelRRtransform = &meshes[3]->gameObject();
    // Paint 15 is stored for slot 3 before the vehicle's first frame, so it is there to be read
    // when the vehicle dresses itself.
    vehicles::storePaint(3, 15);
    auto& vehicle = tractor.addComponent<GarageVehicle>();
    vehicle.slot = 3;
    // The paint and the body model go to the same object here, so one renderer shows both results.
    vehicle.paintwork = {&body.gameObject()};
    vehicle.body = &body.gameObject();
    // Same order as the colliders: front left, front right, rear left, rear right. The model
    // checks below depend on it, with index 0 a front wheel and index 3 a rear one.
    for (Renderer* m : meshes) vehicle.wheels.push_back(&m->gameObject());
    seconds(0.01);
    // Expected values come from the handling table itself, so retuning slot 3 does not break the
    // test.
    const vehicles::Handling h = vehicles::handling(3);
    EXPECT_FLOAT_EQ(drive.MaxMotorTorque, h.motorTorque);
    EXPECT_FLOAT_EQ(drive.topSpeed, h.topSpeed);
    EXPECT_FLOAT_EQ(drive.decellarationSpeed, h.brakeTorque);
    for (WheelCollider* w : wheels) {
        EXPECT_FLOAT_EQ(w->spring, h.spring);
        EXPECT_FLOAT_EQ(w->damper, h.damper);
    }
    EXPECT_EQ(textureOf(body), "paint15");
    // The slot's models, the body keeping the size it was given.
    EXPECT_EQ(body.mesh, "tractor_body:vintage:sloped");
    EXPECT_EQ(meshes[0]->mesh, "tractor_wheel:front:white");
    EXPECT_EQ(meshes[3]->mesh, "tractor_wheel:rear:white");
    EXPECT_EQ(body.meshSize, (Vec3{1, 1, 1}));
    // Each wheel model rides where its collider's suspension has the wheel.
    for (int i = 0; i < 4; ++i) {
        Vec3 centre;
        Quat turned;
        // Fills both arguments, but just the centre is compared; the wheel's turn is left out of
        // the check.
        wheels[i]->getWorldPose(centre, turned);
        EXPECT_NEAR((meshes[i]->gameObject().transform().position() - centre).length(), 0, 1e-4) << i;
    }
}

}  // namespace
}  // namespace tillmark
