/*
 * Exercises the field-work scripts on a game host of their own in each test. The counter table
 * sweeps tools through trigger cells, the seedling test does the same, and the other tests mostly
 * call the trigger or particle callback directly and then run a chosen number of frames. Results
 * are read from public fields, from components and from Prefs, where progress appears as
 * "fasalkatti" and completion as "completeBG". Prefs also steer the scripts: "faileddd" set to 10
 * marks a failed level and "allfollow" holds the mission stage. Tests usually run one frame first,
 * since a script's start sets up or resets its state.
 */
#include "gameplay/field_work.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/material.hpp"

namespace tillmark {
namespace {

struct Field : ::testing::Test {
    GameHost host{{"", "", 1, {}}};
    // Refers into host, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
    Engine& engine = host.engine();

    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    // The cell is a trigger half a metre square and stays alive in the engine after the call.
    // Several tests use it just to get a tagged collider to hand to a callback.
    GameObject& cell(const std::string& tag, Vec3 at) {
        GameObject& o = engine.createObject("Cell");
        o.setTag(tag);
        o.transform().setPosition(at);
        auto& box = o.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {0.5f, 0.2f, 0.5f};
        return o;
    }
    // A tool on a kinematic body, swept by its transform like a driven vehicle's.
    template <class Counter>
    Counter& tool() {
        GameObject& o = engine.createObject("Tool");
        o.setTag("Player");
        o.addComponent<Rigidbody>().isKinematic = true;
        auto& box = o.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {3, 0.5f, 0.4f};
        return o.addComponent<Counter>();
    }
    // Moves the object along z, one frame of a fixed step's length at each position. The 0.2 step
    // is well below the 0.9 over which a 0.4 deep tool and a 0.5 deep cell overlap, so no cell is
    // jumped over. Equal ends give a single frame at that place.
    void sweep(GameObject& o, float from, float to) {
        for (float z = from; (from < to) ? z <= to : z >= to; z += (from < to ? 0.2f : -0.2f)) {
            o.transform().setPosition({0, 0, z});
            frames(1, Engine::kFixedStep);
        }
    }
};

TEST_F(Field, EachCellCountsOncePerCounter) {
    // One row runs one counter against a tag it must count and a tag it must leave alone. The make
    // function takes the fixture because the tool has to be built anew for each row.
    struct Case {
        const char* name;
        std::function<CellCounter&(Field&)> make;
        const char* counted;
        const char* ignored;
        bool cellsRemain;  // switched off rather than destroyed
    };
    const Case cases[] = {
        {"blade", [](Field& f) -> CellCounter& { return f.tool<BladeColliderScript>(); }, "CubeCollider", "plough", false},
        {"blade on crop", [](Field& f) -> CellCounter& { return f.tool<BladeColliderScript>(); }, "fasal", "plough", false},
        {"header", [](Field& f) -> CellCounter& { return f.tool<fasalColliderScript>(); }, "fasal", "Player", false},
        {"header on cubes", [](Field& f) -> CellCounter& { return f.tool<fasalColliderScript>(); }, "CubeCollider", "plough", false},
        {"plough", [](Field& f) -> CellCounter& { return f.tool<hallcolliderscript>(); }, "plough", "fasal", false},
        {"seeder", [](Field& f) -> CellCounter& { return f.tool<seedplant>(); }, "plough", "CubeCollider", true},
        {"sprayer", [](Field& f) -> CellCounter& { return f.tool<sprayColliderScript>(); }, "plough", "fasal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one engine and one set of Prefs, so the published progress is cleared
        // before each of them.
        Prefs::setFloat("fasalkatti", 0);
        std::vector<Handle<GameObject>> cells;
        for (int i = 0; i < 5; ++i) cells.push_back(&cell(c.counted, {0, 0, 2.0f + static_cast<float>(i)}));
        // Lies between the counted cells and within the tool's width of 3, so the tool does touch
        // it and only its tag keeps it out of the count.
        cells.push_back(&cell(c.ignored, {0.5f, 0, 3.5f}));
        CellCounter& counter = c.make(*this);
        frames(1);
        EXPECT_EQ(counter.count, 0);
        sweep(counter.gameObject(), 0, 8);
        sweep(counter.gameObject(), 8, 0);  // and back over the same cells
        // Five after two passes: a cell that was destroyed or switched off on the way out cannot
        // trigger again on the way back.
        EXPECT_EQ(counter.count, 5);
        EXPECT_EQ(Prefs::getFloat("fasalkatti"), 5);
        int remaining = 0;
        for (auto& h : cells) remaining += h ? 1 : 0;
        // Switched off cells keep their objects, so all 6 are left, five counted and one ignored.
        // Where cells are destroyed their handles turn null and only the ignored one is left.
        EXPECT_EQ(remaining, c.cellsRemain ? 6 : 1);
        // Clears the row's leftovers, and the frame after it lets the destruction take effect, so
        // the next row's tool meets no old cells and no second counter runs.
        for (auto& h : cells)
            if (h) destroy(*h);
        destroy(counter.gameObject());
        frames(1);
    }
}

TEST_F(Field, SeedlingsGrowWhereCellsWere) {
    GameObject& plant = engine.createObject("Seedling");
    // The pattern stands far from the cell and is turned by 45 degrees, so the checks below can
    // tell the cell's place and an unturned rotation from values copied off the pattern.
    plant.setTag("plant");
    plant.transform().setPosition({50, 0, 50});
    plant.transform().setEulerAngles({0, 45, 0});
    auto& seeder = tool<seedplant>();
    seeder.myPLANT = &plant;
    GameObject& c = cell("plough", {0, 0, 2});
    frames(1);
    sweep(seeder.gameObject(), 0, 3);
    EXPECT_FALSE(c.getComponent<BoxCollider>()->enabled());
    int plants = 0;
    for (auto& o : engine.objects())
        if (o->tag() == "plant" && o.get() != &plant) {
            ++plants;
            EXPECT_EQ(o->transform().position(), (Vec3{0, 0, 2}));
            // A w of 1 is the identity rotation: the seedling does not take over the pattern's 45
            // degrees.
            EXPECT_EQ(o->transform().rotation().w, 1);
        }
    EXPECT_EQ(plants, 1);
}

TEST_F(Field, PercentTextsFollowTheCountAndFreezeAfterAFailure) {
    GameObject& label = engine.createObject("Label");
    auto& text = label.addComponent<Text>();
    auto& plough = engine.createObject("Plough").addComponent<hallcolliderscript>();
    auto& spray = engine.createObject("Spray").addComponent<sprayColliderScript>();
    plough.tt = &text;
    // Lets start run before the counts are written, because start sets count back to 0.
    frames(1);
    struct Case {
        float cells;
        const char* shown;
    };
    // The texts equal 100 * count / 220 with the fraction dropped: 100 cells give 45.45 and show
    // 45, 209 give exactly 95, 210 give 95.45 and still show 95, and 221 give 100.45 and show 100.
    const Case cases[] = {{100, "45 % Done !"}, {209, "95 % Done !"}, {210, "95 % Done !"}, {220, "100 % Done !"}, {221, "100 % Done !"}};
    for (const Case& c : cases) {
        plough.count = c.cells;
        frames(1);
        EXPECT_EQ(text.text, c.shown) << c.cells;
    }
    // Both scripts would write the same label, so the plough lets go of it first. The label last
    // read 100 %, which makes the 45 % below the sprayer's own text.
    plough.tt = nullptr;
    spray.tt = &text;
    spray.count = 100;
    frames(1);
    EXPECT_EQ(text.text, "45 % Done !");
    Prefs::setInt("faileddd", 10);
    GameObject& c = cell("plough", {0, 0, 0});
    spray.onTriggerEnter(*c.getComponent<BoxCollider>());
    frames(1);
    EXPECT_EQ(spray.count, 101);  // counting goes on
    EXPECT_EQ(Prefs::getFloat("fasalkatti"), 101);
    EXPECT_EQ(text.text, "45 % Done !");
}

TEST_F(Field, ThresherFillsAndRequestsCompletionOnce) {
    GameObject& thresher = engine.createObject("Thresher");
    auto& daany = thresher.addComponent<DaanyCollider>();
    GameObject& grain = engine.createObject("Grain");
    daany.p = &grain.addComponent<ParticleSystem>();
    GameObject& tractor = engine.createObject("PlayerTractor");
    GameObject& withTrolley = engine.createObject("WithTrolley");
    withTrolley.setActive(false);
    daany.playertractor = &tractor;
    daany.tractorwithtrolley = &withTrolley;
    GameObject& bar = engine.createObject("Bar");
    auto& slider = bar.addComponent<Slider>();
    slider.maxValue = 220;
    daany.slidd = &bar;
    frames(1);
    EXPECT_FALSE(daany.p->isEmitting());
    // A cell object tagged "Player" stands in for the arriving vehicle, as the callback needs a
    // collider to look at.
    GameObject& player = cell("Player", {0, 0, 0});
    daany.onTriggerEnter(*player.getComponent<BoxCollider>());
    EXPECT_FALSE(tractor.activeSelf());
    EXPECT_TRUE(withTrolley.activeSelf());
    // At 1.5 a frame, 140 frames make 210, still short of the 220 at which the bar is full.
    frames(140);
    EXPECT_EQ(Prefs::getFloat("fasalkatti"), 210);  // past 95 % after 140 fill frames
    EXPECT_TRUE(daany.p->isEmitting());
    frames(7);  // the 147th fill frame steps from 219 to 220.5
    EXPECT_EQ(Prefs::getFloat("fasalkatti"), 220.5f);
    EXPECT_TRUE(daany.onettvv);
    EXPECT_FALSE(daany.p->isEmitting());
    // 59 frames of 1/60 s fall just short of the one second delay, and the next frame completes
    // it. This pins the moment of the request, not just that it comes.
    frames(59);
    EXPECT_NE(Prefs::getInt("completeBG"), 10);
    frames(1);  // one second after the 147th frame
    EXPECT_EQ(Prefs::getInt("completeBG"), 10);
    EXPECT_EQ(Prefs::getInt("fieldRipe"), 20);
    // The fill overshoots to 220.5, but the slider's value ends at its maxValue of 220.
    EXPECT_EQ(slider.value, 220);

    // Full: another visit neither fills nor completes again.
    Prefs::setInt("completeBG", 0);
    daany.onTriggerEnter(*player.getComponent<BoxCollider>());
    // Long enough for a wrong second request to show: the delay takes only 60 frames. The
    // unchanged 220.5 also shows that no fill was added.
    frames(200);
    EXPECT_EQ(daany.timecheck, 220.5f);
    EXPECT_EQ(Prefs::getInt("completeBG"), 0);
}

TEST_F(Field, ThresherDoesNotCompleteAFailedLevel) {
    auto& daany = engine.createObject("Thresher").addComponent<DaanyCollider>();
    // One fill step short of full: the first fill frame goes from 219 to 220.5, so the two frames
    // below are enough to start the one second wait.
    daany.timecheck = 219;
    frames(1);
    daany.onTriggerEnter(*cell("troly", {0, 0, 0}).getComponent<BoxCollider>());
    frames(2);
    // The failure comes during the wait, so the level's state has to be looked at when the delay
    // ends and not only when it begins. The 70 frames outlast the 60 of the delay.
    Prefs::setInt("faileddd", 10);
    frames(70);
    EXPECT_NE(Prefs::getInt("completeBG"), 10);
}

TEST_F(Field, CheckpointCompletesOnceAndNotAfterAFailure) {
    auto& hall = engine.createObject("Tractor").addComponent<TractorColliderwithHall>();
    Collider& point = *cell("CheckPoint", {0, 0, 0}).getComponent<BoxCollider>();
    Collider& other = *cell("home", {0, 0, 0}).getComponent<BoxCollider>();
    frames(1);
    hall.onTriggerEnter(other);
    EXPECT_NE(Prefs::getInt("completeBG"), 10);
    hall.onTriggerEnter(point);
    EXPECT_EQ(Prefs::getInt("completeBG"), 10);
    // A value other than 10, so that a second completion would show by overwriting it.
    Prefs::setInt("completeBG", 20);
    hall.onTriggerEnter(point);
    EXPECT_EQ(Prefs::getInt("completeBG"), 20);

    auto& late = engine.createObject("Late").addComponent<TractorColliderwithHall>();
    Prefs::setInt("faileddd", 10);
    late.onTriggerEnter(point);
    EXPECT_EQ(Prefs::getInt("completeBG"), 20);
    // A refused completion does not use up the single one the script has.
    EXPECT_TRUE(late.onetime);
}

TEST_F(Field, StagePicturesFollowTheMissionStage) {
    auto& check = engine.createObject("Pictures").addComponent<Beforeaftercheck>();
    GameObject& first = engine.createObject("First");
    GameObject& before = engine.createObject("Before");
    GameObject& after = engine.createObject("After");
    check.firstc = &first;
    check.beforec = &before;
    check.afterc = &after;
    Prefs::setInt("allfollow", 0);
    frames(1);
    EXPECT_FALSE(before.activeSelf());
    EXPECT_FALSE(after.activeSelf());
    EXPECT_TRUE(first.activeSelf());  // other stages leave them as they are
    struct Case {
        int stage;
        bool first, before, after;
    };
    // The rows build on each other, since the objects keep their state between them. Stage 7
    // therefore expects what stage 300 left behind: an unlisted stage changes nothing.
    const Case cases[] = {{10, true, false, false}, {100, false, true, false}, {200, false, false, false}, {300, false, false, true}, {7, false, false, true}};
    for (const Case& c : cases) {
        Prefs::setInt("allfollow", c.stage);
        frames(1);
        EXPECT_EQ(first.activeSelf(), c.first) << c.stage;
        EXPECT_EQ(before.activeSelf(), c.before) << c.stage;
        EXPECT_EQ(after.activeSelf(), c.after) << c.stage;
    }
}

TEST_F(Field, DustRisesWithThePloughAndSettlesWhenTheWorkIsDone) {
    auto& dust = engine.createObject("Field").addComponent<KhetCollisionScript>();
    // One emitter for each of the script's kEmitters, which is 13. Index 12 below is the last of
    // them.
    for (int i = 0; i < 13; ++i) dust.p.push_back(&engine.createObject("Dust").addComponent<ParticleSystem>());
    Prefs::setInt("allfollow", 200);
    frames(1);
    for (auto& p : dust.p) EXPECT_FALSE(p->isEmitting());
    dust.onTriggerEnter(*cell("fasal", {0, 0, 0}).getComponent<BoxCollider>());
    EXPECT_FALSE(dust.p[12]->isEmitting());
    dust.onTriggerEnter(*cell("plough", {0, 0, 0}).getComponent<BoxCollider>());
    for (auto& p : dust.p) EXPECT_TRUE(p->isEmitting());
    Prefs::setInt("allfollow", 300);
    frames(1);
    for (auto& p : dust.p) EXPECT_FALSE(p->isEmitting());
}

TEST_F(Field, GrainStreamShrinksFillsTheTrolleyAndHoldsTheVehicle) {
    GameObject& tractor = engine.createObject("Tractor");
    auto& rb = tractor.addComponent<Rigidbody>();
    GameObject& player = engine.createObject("Player");
    auto& playerBody = player.addComponent<Rigidbody>();
    // Starts frozen, so that finding None at the end proves the script released it.
    playerBody.setConstraints(RigidbodyConstraints::FreezeAll);
    GameObject& stream = engine.createObject("Daany");
    auto& ps = stream.addComponent<ParticleSystem>();
    ps.startSize = 0.35f;
    GameObject& shown = engine.createObject("GrainInTrolley");
    // daany is the script's only handle. The stream and the two bodies are not wired here, so the
    // script has to find them by itself.
    auto& pc = engine.createObject("Spout").addComponent<Particlecollision>();
    pc.daany = &shown;
    GameObject& trolley = engine.createObject("Trolley");
    trolley.setTag("troly");
    GameObject& wall = engine.createObject("Wall");
    frames(1);
    EXPECT_FALSE(shown.activeSelf());
    pc.onParticleCollision(wall);
    EXPECT_FLOAT_EQ(ps.startSize, 0.35f);
    pc.onParticleCollision(trolley);
    EXPECT_FLOAT_EQ(ps.startSize, 0.25f);
    frames(15);  // 0.25 s: the hit's hold has come
    EXPECT_EQ(rb.constraints, RigidbodyConstraints::FreezeAll);
    // The first hit took the size from 0.35 to 0.25. This one takes it below 0.2, where the grain
    // in the trolley appears, and by the next frame the player is released and the stream object
    // is gone.
    pc.onParticleCollision(trolley);
    EXPECT_LT(ps.startSize, 0.2f);
    EXPECT_TRUE(shown.activeSelf());
    frames(1);
    EXPECT_EQ(playerBody.constraints, RigidbodyConstraints::None);
    EXPECT_EQ(engine.find("Daany"), nullptr);
}

TEST_F(Field, GroundMarksDarkenTheTextureUnderTheTool) {
    GameObject& ground = engine.createObject("Ground");
    auto& mesh = ground.addComponent<MeshCollider>();
    mesh.size = {8, 0, 8};
    auto& renderer = ground.addComponent<Renderer>();
    renderer.sharedMaterial = std::make_shared<Material>();
    auto tex = std::make_shared<Texture2D>(4, 4);
    tex->fill({200, 100, 50, 255});
    renderer.sharedMaterial->setTexture("_MainTex", tex);
    GameObject& tool = engine.createObject("Marker");
    // The ground is 8 wide and centred on the origin, so u is (-1 + 4) / 8 and v is (3 + 4) / 8.
    // Times the 4 pixels of the texture that gives 1.5 and 3.5, which is pixel (1, 3).
    tool.transform().setPosition({-1, 1, 3});  // u 0.375, v 0.875
    auto& hall = tool.addComponent<Hall>();
    frames(1);
    EXPECT_EQ(tex->getPixel(1, 3), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(tex->getPixel(0, 0), (Color32{200, 100, 50, 255}));  // one pixel a frame without mip work
    // With one level to work on, the whole of level 0 is darkened while level 1 keeps its colour.
    // The expected values are 0.67 of the old ones: 134, 67 and 33.5 cut to 33.
    hall.mipmapCount = 1;
    frames(1);
    EXPECT_EQ(tex->getPixel(0, 0), (Color32{134, 67, 33, 255}));  // a third of the way to black
    EXPECT_EQ(tex->getPixel(0, 0, 1), (Color32{200, 100, 50, 255}));
    // mipmapCount is still 1, so a ray that hit the ground would have darkened pixel (0, 0) once
    // more.
    tool.transform().setPosition({50, 1, 50});  // off the ground: nothing
    frames(1);
    EXPECT_EQ(tex->getPixel(0, 0), (Color32{134, 67, 33, 255}));
}

}  // namespace
}  // namespace tillmark
