/*
 * Checks the rendering layer with no window or GPU: mesh shapes, camera projection and order,
 * materials loaded from JSON, generated textures, scene render settings and clip animation. Tests
 * that need objects build their own Engine, so components and state made in one do not carry into
 * the next. The material tests go through a temporary directory of JSON files, and the animation
 * tests load their clips from JSON text through the clipFrom helper. Expected values are worked
 * out by hand from sizes, times and key frames, so changing a default or a generated picture can
 * mean recalculating them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/engine/engine.hpp"
#include "platform/engine/screen.hpp"
#include "platform/render/animation.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/lighting.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"

namespace tillmark {
namespace {

namespace fs = std::filesystem;

TEST(Meshes, EveryShapeHasItsSizeUnitNormalsAndOutwardFaces) {
    // Three different extents, so that a swapped axis shows up in the bounds checks below.
    const Vec3 size{2, 3, 4};
    for (const char* name : {"box", "cylinder", "cone", "sphere", "plane", "quad", "wheel", "arrow", "roof", "furrows",
                             "growth"}) {
        std::string error;
        auto m = Meshes::get(name, size, error);
        ASSERT_TRUE(m) << name << ": " << error;
        ASSERT_FALSE(m->indices.empty()) << name;
        // The indices are a plain triangle list, three to a face, which the loop below relies on
        // when it steps by 3.
        ASSERT_EQ(m->indices.size() % 3, 0u) << name;
        for (const MeshVertex& v : m->vertices) EXPECT_NEAR(v.normal.length(), 1, 1e-4) << name;
        Vec3 centre = (m->boundsMin + m->boundsMax) * 0.5f;
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            const MeshVertex& a = m->vertices[m->indices[i]];
            const MeshVertex& b = m->vertices[m->indices[i + 1]];
            const MeshVertex& c = m->vertices[m->indices[i + 2]];
            ASSERT_LT(std::max({m->indices[i], m->indices[i + 1], m->indices[i + 2]}), m->vertices.size());
            // The cross product follows the winding a, b, c, so comparing it with the summed
            // vertex normals catches a triangle whose corners are listed the wrong way round.
            Vec3 face = Vec3::cross(b.position - a.position, c.position - a.position);
            // A triangle with no area has no direction, so the sign tests below would mean nothing
            // for it.
            if (face.length() < 1e-8f) continue;  // the pole of a sphere
            EXPECT_GT(Vec3::dot(face, a.normal + b.normal + c.normal), 0) << name << " triangle " << i / 3;
            // Closed round and square solids: faces look away from the middle.
            if (std::string(name) == "box" || std::string(name) == "sphere" || std::string(name) == "cylinder") {
                EXPECT_GT(Vec3::dot(face, (a.position + b.position + c.position) * (1.0f / 3) - centre), 0) << name;
            }
        }
    }
    std::string error;
    auto box = Meshes::get("box", size, error);
    // Bounds are centred on the origin: a size of 2, 3, 4 gives half extents of 1, 1.5 and 2.
    EXPECT_EQ(box->boundsMin, (Vec3{-1, -1.5f, -2}));
    EXPECT_EQ(box->boundsMax, (Vec3{1, 1.5f, 2}));
    auto plane = Meshes::get("plane", {100, 0, 50}, error);
    EXPECT_NEAR(plane->boundsMax.x - plane->boundsMin.x, 100, 1e-3);
    EXPECT_EQ(plane->boundsMax.y, 0);
    EXPECT_GT(plane->vertices.size(), 4u);  // cells, so a bending shader has vertices to move
    EXPECT_EQ(Meshes::get("box", size, error), box);  // built once, shared
    EXPECT_FALSE(Meshes::get("teapot", size, error));
    EXPECT_NE(error.find("teapot"), std::string::npos);
}

TEST(CameraMath, WorldPointsLandWhereTheCameraSeesThem) {
    Engine engine;
    // The screen size sets both the pixel scale and the aspect, so the centre of the view is pixel
    // 640, 360.
    Screen::setSize(1280, 720);
    GameObject& o = engine.createObject("Camera");
    Camera& cam = o.addComponent<Camera>();
    o.transform().setPosition({0, 2, -10});  // looking down +z
    struct Case {
        Vec3 world;
        float x, y, z;  // screen pixels, bottom-left origin; z in front
    };
    // Both points lie on the view axis and so share the centre pixel; only the distance differs.
    // From z = -10, a point at z = 0 is 10 away and one at z = 90 is 100 away.
    const Case cases[] = {
        {{0, 2, 0}, 640, 360, 10},
        {{0, 2, 90}, 640, 360, 100},
    };
    for (const Case& c : cases) {
        Vec3 s = cam.worldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.x, 1e-2);
        EXPECT_NEAR(s.y, c.y, 1e-2);
        EXPECT_NEAR(s.z, c.z, 1e-3);
    }
    // Right is right and up is up (no mirror); the top edge is half the field of view up.
    EXPECT_GT(cam.worldToScreenPoint({1, 2, 0}).x, 640);
    // This takes a 60 degree vertical field of view: at distance 10 the top edge is 10 * tan(30),
    // about 5.77, above the axis, which must land on pixel row 720.
    float up = 10 * std::tan(30 * kDeg2Rad);
    EXPECT_NEAR(cam.worldToScreenPoint({0, 2 + up, 0}).y, 720, 1e-2);
    // Turned to face +x, a point on +x is straight ahead.
    o.transform().setEulerAngles({0, 90, 0});
    // The camera stands at x = 0, z = -10, so this point is exactly 20 ahead after the turn.
    EXPECT_NEAR(cam.worldToScreenPoint({20, 2, -10}).x, 640, 1e-2);
    EXPECT_NEAR(cam.worldToScreenPoint({20, 2, -10}).z, 20, 1e-3);
    EXPECT_GT(cam.worldToScreenPoint({20, 2, -20}).x, 640);  // -z is on the right when facing +x
    // The projection maps the near and far planes to the ends of the depth range.
    Mat4 p = cam.projectionMatrix();
    // View space looks down -z, hence the negated clip distances. Depth runs from -1 at the near
    // plane to 1 at the far plane.
    EXPECT_NEAR(p.transformPoint({0, 0, -cam.nearClipPlane}).z, -1, 1e-4);
    EXPECT_NEAR(p.transformPoint({0, 0, -cam.farClipPlane}).z, 1, 1e-3);
    // A matrix times its inverse must give a point back unchanged, here with translation, rotation
    // and scale combined.
    EXPECT_NEAR((Mat4::trs({1, 2, 3}, Quat::euler({10, 20, 30}), {2, 2, 2}) *
                 Mat4::trs({1, 2, 3}, Quat::euler({10, 20, 30}), {2, 2, 2}).inverse())
                    .transformPoint({5, 6, 7})
                    .x,
                5, 1e-4);
}

TEST(Cameras, TheMainCameraIsTheEnabledOneTaggedSoAndAllDrawInDepthOrder) {
    Engine engine;
    GameObject& a = engine.createObject("A");
    Camera& ca = a.addComponent<Camera>();
    // Depths run against the order of creation, so the list below can only match if the cameras
    // are sorted by depth.
    ca.depth = 5;
    GameObject& b = engine.createObject("B");
    b.setTag("MainCamera");
    Camera& cb = b.addComponent<Camera>();
    cb.depth = -1;
    GameObject& c = engine.createObject("C");
    Camera& cc = c.addComponent<Camera>();
    // A disabled camera must appear neither as the main camera nor in the list.
    cc.setEnabled(false);
    EXPECT_EQ(Camera::main(), &cb);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&cb, &ca}));
    // With the tagged object switched off, the main camera falls back to an enabled one that has
    // no tag.
    b.setActive(false);
    EXPECT_EQ(Camera::main(), &ca);
}

TEST(Cameras, WithoutAGpuACameraTargetHoldsItsClearAndReadsBack) {
    Engine engine;
    Camera& cam = engine.createObject("Cam").addComponent<Camera>();
    cam.backgroundColor = {1, 0.5f, 0, 1};
    // Size and aspect now come from the target, 8 / 4 = 2, and not from the screen.
    cam.targetTexture = std::make_shared<RenderTexture>(8, 4);
    EXPECT_EQ(cam.pixelWidth(), 8);
    EXPECT_FLOAT_EQ(cam.aspect(), 2);
    cam.render();
    Texture2D shot(6, 6, false);
    // Blue marks the pixels that the copy must leave alone.
    shot.fill({0, 0, 255, 255});
    // Reading starts at column 4 of an 8 wide, 4 high target, so 4 columns and 4 rows exist.
    // Written from (1, 1), they cover 1 to 4 on both axes, which makes (4, 4) the last pixel
    // changed.
    cam.targetTexture->readPixels(shot, 4, 0, 8, 8, 1, 1);  // only 4x4 of it is inside the target
    // The background's 0.5 green becomes 127.5 and rounds up to 128.
    EXPECT_EQ(shot.getPixel(1, 1), (Color32{255, 128, 0, 255}));
    EXPECT_EQ(shot.getPixel(4, 4), (Color32{255, 128, 0, 255}));
    EXPECT_EQ(shot.getPixel(5, 5), (Color32{0, 0, 255, 255}));  // past the target's edge
    EXPECT_EQ(shot.getPixel(0, 0), (Color32{0, 0, 255, 255}));  // before the destination
}

// Gives each test an empty material directory and an engine. The destructor body runs before the
// members are destroyed, so the materials are cleared while the engine still exists.
class MaterialsTest : public ::testing::Test {
protected:
    MaterialsTest() {
        // The process id keeps test processes running side by side from sharing, and deleting, one
        // directory.
        dir = fs::temp_directory_path() / ("tillmark_materials_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Materials::setDirectory(dir.string());
    }
    ~MaterialsTest() override {
        Materials::clear();
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test loads it.
    void write(const std::string& name, const std::string& json) { std::ofstream(dir / (name + ".json")) << json; }
    Engine engine;
    fs::path dir;
};

TEST_F(MaterialsTest, ASharedMaterialChangeShowsEverywhereAnOwnCopyOnlyOnItsRenderer) {
    write("paint", R"({ "shader": "curved", "color": [1, 0, 0, 1], "texture": "checker", "tiling": [4, 2] })");
    std::string error;
    auto paint = Materials::shared("paint", error);
    ASSERT_TRUE(paint) << error;
    EXPECT_EQ(paint->shader, "curved");
    EXPECT_EQ(paint->tiling, (Vec2{4, 2}));
    ASSERT_TRUE(paint->mainTexture());
    EXPECT_GT(paint->mainTexture()->mipmapCount(), 1);
    Renderer& a = engine.createObject("A").addComponent<Renderer>();
    Renderer& b = engine.createObject("B").addComponent<Renderer>();
    // Asking again by name yields the same material object, which is why the change made through
    // paint below reaches both renderers.
    a.sharedMaterial = b.sharedMaterial = Materials::shared("paint", error);
    paint->setVector("_QOffset_cp", {0, -1, 0, 0});
    EXPECT_EQ(a.activeMaterial()->getVector("_QOffset_cp").y, -1);
    EXPECT_EQ(b.activeMaterial()->getVector("_QOffset_cp").y, -1);
    // Asking for the material in this way gives the renderer its own copy, taken with the values
    // of that moment, including the vector's y of -1.
    a.material().color = {0, 1, 0, 1};  // a's own copy from now on
    EXPECT_TRUE(a.hasOwnMaterial());
    EXPECT_EQ(paint->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(b.activeMaterial()->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(a.activeMaterial()->color, (Color{0, 1, 0, 1}));
    // The copy no longer follows the shared material: it keeps -1 while the shared one moves on to
    // -2.
    paint->setVector("_QOffset_cp", {0, -2, 0, 0});
    EXPECT_EQ(a.activeMaterial()->getVector("_QOffset_cp").y, -1);
    EXPECT_FALSE(a.activeMaterial()->transparent());
    // Transparency follows the current colour, so lowering alpha on the renderer's own copy is
    // enough to change it.
    a.material().color.a = 0.5f;
    EXPECT_TRUE(a.activeMaterial()->transparent());
}

TEST_F(MaterialsTest, BadMaterialFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* says;
    };
    const Case cases[] = {
        {R"({ "texture": "tartan" })", "no texture \"tartan\""},
        {R"({ "tiling": [1] })", "tiling"},
        {R"({ "texture": { "width": 100000, "height": 4 } })", "1 to 4096"},
        {R"({ "texture": { "width": 2.5, "height": 4 } })", "whole numbers"},
        {R"({ "color": [1, 1, 1],
              "tiling": } })", ":2:25: expected a value"},
        {R"({ "color": [1, 2] })", "color"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name for each case means that every text is loaded from its own file.
        std::string name = "bad" + std::to_string(n++);
        write(name, c.json);
        std::string error;
        EXPECT_FALSE(Materials::shared(name, error)) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // Names are not paths: one that climbs out of the material directory yields no material.
    EXPECT_FALSE(Materials::shared("../secret", error));
}

TEST(Textures, NamedPicturesAreSharedAndPixelWritesBumpTheVersion) {
    Engine engine;
    std::string error;
    auto wheel = Textures::named("wheel", error);
    ASSERT_TRUE(wheel);
    EXPECT_EQ(Textures::named("wheel", error), wheel);
    EXPECT_EQ(wheel->width(), 256);
    // Halving 256 eight times reaches 1, which makes nine levels with the full-size one, and level
    // 8 is the last.
    EXPECT_EQ(wheel->mipmapCount(), 9);  // 256 down to 1
    EXPECT_EQ(wheel->width(8), 1);
    EXPECT_EQ(wheel->getPixel(0, 0).a, 0);        // outside the rim: see-through
    EXPECT_EQ(wheel->getPixel(128, 128).a, 255);  // the hub
    auto before = wheel->version();
    // The engine's cached wheel is altered here, not a private copy; the cache belongs to the
    // engine, so the change ends with this test.
    wheel->setPixel(3, 3, {255, 0, 0, 255});
    EXPECT_EQ(wheel->version(), before);  // nothing uploads until applied
    wheel->apply(true);
    EXPECT_GT(wheel->version(), before);
    EXPECT_FALSE(Textures::named("tartan", error));
}

TEST(RenderSettings, DefaultsApplyUntilASceneHasItsOwn) {
    Engine engine;
    EXPECT_FALSE(RenderSettings::active().fog);
    auto& s = engine.createObject("Env").addComponent<RenderSettings>();
    s.fog = true;
    EXPECT_TRUE(RenderSettings::active().fog);
    // A disabled component counts as absent, so the defaults return even though the object still
    // holds fog = true.
    s.setEnabled(false);
    EXPECT_FALSE(RenderSettings::active().fog);
}

// Stands in where loading requires a resolver. Clips in these tests refer to no objects, so any
// lookup is an error and would make the load fail.
class NoRefs : public RefResolver {
public:
    GameObject* resolve(const std::string&, std::string& error) override {
        error = "no objects here";
        return nullptr;
    }
};

// Loads a clip through the same field loader that scene data uses. It uses EXPECT because gtest's
// ASSERT macros return without a value and so do not compile in a function that returns one.
AnimationClip clipFrom(const char* text) {
    JsonError je;
    auto j = parseJson(text, je);
    EXPECT_TRUE(j) << je.message;
    AnimationClip c;
    NoRefs refs;
    std::string error;
    EXPECT_TRUE(FieldTraits<AnimationClip>::load(c, *j, refs, error)) << error;
    return c;
}

TEST(Animation, ClipsMoveTheirObjectUnderTheirWrapMode) {
    Engine engine;
    GameObject& o = engine.createObject("Gate");
    auto& anim = o.addComponent<Animation>();
    anim.playAutomatically = false;
    // A key is a time followed by x, y and z. Open moves 4 along x and turns 90 degrees about y in
    // 2 seconds, so 0.5 s in it stands at 1 and 22.5 degrees.
    anim.clips = {clipFrom(R"({ "name": "Open", "length": 2, "wrap": "pingpong",
                               "position": [[0, 0, 0, 0], [2, 4, 0, 0]], "rotation": [[0, 0, 0, 0], [2, 0, 90, 0]] })"),
                  clipFrom(R"({ "name": "Jump", "length": 1, "wrap": "once", "position": [[0, 0, 0, 0], [1, 0, 2, 0]] })")};
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_TRUE(anim.play("Open"));
    anim.advance(0.5);
    EXPECT_NEAR(o.transform().localPosition().x, 1, 1e-4);
    EXPECT_NEAR(o.transform().localEulerAngles().y, 22.5f, 1e-3);
    // Ping-pong reflects the clock at the clip's end: 2.5 s of a 2 s clip reads the keys at 1.5 s,
    // and 1.5 / 2 * 4 = 3.
    anim.advance(2.0);  // 2.5 s: on the way back
    EXPECT_NEAR(o.transform().localPosition().x, 3, 1e-4);
    EXPECT_TRUE(anim.play("Open"));  // already playing: goes on
    EXPECT_NEAR(anim["Open"]->time, 2.5f, 1e-4);
    // Speed scales the step: 0.1 s at speed 5 adds 0.5 to the clip's time, taking it from 2.5 to
    // 3.
    anim["Open"]->speed = 5;
    anim.advance(0.1);
    EXPECT_NEAR(anim["Open"]->time, 3.0f, 1e-4);

    EXPECT_TRUE(anim.play("Jump"));  // one clip at a time
    EXPECT_FALSE(anim.isPlaying("Open"));
    // Three seconds run past the end of a 1 s clip that plays once, so the last key stays applied
    // and playing stops.
    anim.advance(3);
    EXPECT_NEAR(o.transform().localPosition().y, 2, 1e-4);  // held at the end
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FALSE(anim.play("Missing"));
    EXPECT_EQ(anim["Missing"], nullptr);
}

TEST(Animation, AFloatParameterPlaysTheDefaultClipForwardsAndBack) {
    Engine engine;
    GameObject& barrier = engine.createObject("Barrier");
    auto& anim = barrier.addComponent<Animation>();
    anim.playAutomatically = false;
    // The arm turns 80 degrees in 2 seconds, or 40 a second, which gives the angles expected
    // below.
    anim.clips = {clipFrom(R"({ "name": "Lift", "length": 2, "wrap": "once", "rotation": [[0, 0, 0, 0], [2, 0, 0, 80]] })")};
    auto& animator = barrier.addComponent<Animator>();
    // The parameter's value drives the clip's speed: 0 or unset stands still, 1 plays forwards and
    // -1 backwards.
    animator.speedParameter = "Direction";
    stepMotion(engine, 0.5);  // no direction yet: it stays down
    EXPECT_NEAR(barrier.transform().localEulerAngles().z, 0, 1e-3);
    animator.setFloat("Direction", 1);
    stepMotion(engine, 1.0);
    EXPECT_NEAR(barrier.transform().localEulerAngles().z, 40, 1e-3);
    stepMotion(engine, 5.0);  // held up at the end
    EXPECT_NEAR(barrier.transform().localEulerAngles().z, 80, 1e-3);
    animator.setFloat("Direction", -1);
    // The clock has to be held at the clip's end for this: 2 - 0.5 = 1.5 s gives 60 degrees. A
    // clock left at 6 s would still be past the end, and the arm would stay at 80.
    stepMotion(engine, 0.5);  // back down from the top, not from where the clock ran to
    EXPECT_NEAR(barrier.transform().localEulerAngles().z, 60, 1e-3);
    stepMotion(engine, 5.0);
    EXPECT_NEAR(barrier.transform().localEulerAngles().z, 0, 1e-3);
    // A switched-off object's parts stand still.
    animator.setFloat("Direction", 1);
    barrier.setActive(false);
    // The step passes without effect, and the time is not made up later: one second after
    // switching on, the arm is at 40, not 80.
    stepMotion(engine, 1.0);
    EXPECT_NEAR(barrier.transform().localEulerAngles().z, 0, 1e-3);
    barrier.setActive(true);
    stepMotion(engine, 1.0);
    EXPECT_NEAR(barrier.transform().localEulerAngles().z, 40, 1e-3);
}

TEST(Animation, ClipsInSceneDataAreCheckedAndTheAnimatorPicksTheClip) {
    JsonError je;
    NoRefs refs;
    // In order: no name, an unknown wrap mode, key times that run backwards, and a scale key with
    // too few numbers.
    for (const char* bad : {R"({ "length": 1 })", R"({ "name": "x", "length": 1, "wrap": "bounce" })",
                            R"({ "name": "x", "length": 1, "position": [[1, 0, 0, 0], [0, 1, 1, 1]] })",
                            R"({ "name": "x", "length": 1, "scale": [[0, 1]] })"}) {
        auto j = parseJson(bad, je);
        AnimationClip c;
        // Declared inside the loop so that a message from an earlier case cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(FieldTraits<AnimationClip>::load(c, *j, refs, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    Engine engine;
    GameObject& o = engine.createObject("Farmer");
    auto& anim = o.addComponent<Animation>();
    anim.clips = {clipFrom(R"({ "name": "Walk", "length": 1 })"), clipFrom(R"({ "name": "Run", "length": 1 })")};
    auto& animator = o.addComponent<Animator>();
    animator.stateParameter = "chara";
    // The integer parameter indexes this list. Before it is set it reads as 0, so the first apply
    // picks Walk.
    animator.stateClips = {"Walk", "Run"};
    animator.speed = 2;
    animator.apply();
    EXPECT_TRUE(anim.isPlaying("Walk"));
    animator.setInteger("chara", 1);
    animator.apply();
    EXPECT_TRUE(anim.isPlaying("Run"));
    EXPECT_FALSE(anim.isPlaying("Walk"));
    // The animator passes its own speed on to the clip it starts.
    EXPECT_EQ(anim["Run"]->speed, 2);
    animator.setInteger("chara", 7);  // no such state: the clip plays on
    animator.apply();
    EXPECT_TRUE(anim.isPlaying("Run"));
    animator.setTrigger("wave");
    EXPECT_TRUE(animator.getTrigger("wave"));
    animator.resetTrigger("wave");
    EXPECT_FALSE(animator.getTrigger("wave"));
    // A parameter that was never set reads as 0 and is not an error.
    EXPECT_EQ(animator.getFloat("never set"), 0);
}

}  // namespace
}  // namespace tillmark
