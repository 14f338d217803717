#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/render/graphics_quality.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/mesh_toolkit.hpp"
#include "platform/render/models.hpp"
#include "platform/render/vehicle_effects.hpp"
#include "platform/physics/particles.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace tillmark {
namespace {

// Whether most faces of a closed part look away from its middle.
double outwardShare(const MeshData& m) {
    Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
    int out = 0, all = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 &a = m.vertices[m.indices[i]].position, &b = m.vertices[m.indices[i + 1]].position,
                   &c = m.vertices[m.indices[i + 2]].position;
        Vec3 face = Vec3::cross(b - a, c - a);
        if (face.length() < 1e-9f) continue;
        ++all;
        out += Vec3::dot(face, (a + b + c) * (1.0f / 3) - centre) > 0 ? 1 : 0;
    }
    return all ? static_cast<double>(out) / all : 0;
}

TEST(MeshToolkit, PartsAreClosedWithOutwardFacesAndTheirSize) {
    struct Case {
        const char* what;
        void (*make)(MeshBuilder&);
        Vec3 lo, hi;
    };
    const Case cases[] = {
        {"bevelled box", [](MeshBuilder& b) { b.bevelledBox({1, 0, 0}, {2, 1, 4}, 0.2f); }, {0, -0.5f, -2}, {2, 0.5f, 2}},
        // A profile given clockwise comes out the same as one given the other way.
        {"extrusion", [](MeshBuilder& b) { b.extrudeX({{0, 0}, {0, 1}, {2, 1}, {3, 0.5f}, {2, 0}}, -1, 1); }, {-1, 0, 0}, {1, 1, 3}},
        {"lathe", [](MeshBuilder& b) { b.lathe({{0, 0}, {1, 0}, {1, 2}, {0.5f, 2.5f}, {0, 2.5f}}, 16); }, {-1, 0, -1}, {1, 2.5f, 1}},
        {"tube", [](MeshBuilder& b) { b.tube({{0, 0, 0}, {0, 2, 0}}, 0.5f, 12); }, {-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}},
    };
    for (const Case& c : cases) {
        MeshBuilder b;
        c.make(b);
        MeshData m = b.finish();
        ASSERT_FALSE(m.indices.empty()) << c.what;
        EXPECT_GT(outwardShare(m), 0.99) << c.what;
        for (int k = 0; k < 3; ++k) {
            auto at = [k](Vec3 v) { return k == 0 ? v.x : k == 1 ? v.y : v.z; };
            EXPECT_NEAR(at(m.boundsMin), at(c.lo), 1e-3) << c.what << " axis " << k;
            EXPECT_NEAR(at(m.boundsMax), at(c.hi), 1e-3) << c.what << " axis " << k;
        }
        for (const MeshVertex& v : m.vertices) EXPECT_NEAR(v.normal.length(), 1, 1e-3) << c.what;
    }
}

TEST(MeshToolkit, MergedPartsKeepTheirColourTintedAndMirrorsKeepTheirFacesOutward) {
    MeshBuilder part;
    part.setColor({0.5f, 0.5f, 0.5f, 0});
    part.box({}, {1, 1, 1});
    MeshData box = part.finish();
    MeshBuilder b;
    b.setColor({1, 0.5f, 1, 1});
    b.merge(box, {{3, 0, 0}, Quat{}, {-1, 1, 1}});  // mirrored in x
    MeshData m = b.finish();
    EXPECT_GT(outwardShare(m), 0.99);
    EXPECT_NEAR(m.boundsMin.x, 2.5f, 1e-4);
    const Color c = m.vertices[0].color;
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(c.a, 0);  // still its own colour, not the paint
    // Box-projected uv spans the whole part once.
    MeshBuilder uv;
    uv.box({}, {2, 1, 3});
    uv.projectUv();
    float lo = 1, hi = 0;
    for (const MeshVertex& v : uv.mesh.vertices) lo = std::min({lo, v.uv.x, v.uv.y}), hi = std::max({hi, v.uv.x, v.uv.y});
    EXPECT_FLOAT_EQ(lo, 0);
    EXPECT_FLOAT_EQ(hi, 1);
}

TEST(Models, EveryModelBuildsStandingOnTheGroundWithPaintedParts) {
    std::vector<std::string> names = Models::names();
    EXPECT_GT(names.size(), 50u);
    for (const std::string& name : names) {
        std::string error;
        auto m = Meshes::get(name, {1, 1, 1}, error);
        ASSERT_TRUE(m) << name << ": " << error;
        ASSERT_FALSE(m->indices.empty()) << name;
        ASSERT_LT(m->vertices.size(), 60000u) << name;  // a software renderer draws these by the hundred
        for (std::uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size()) << name;
        bool wheel = name.find("wheel") != std::string::npos;
        bool centred = wheel || name == "harvester_reel" || name == "windmill_rotor" || name == "harvester_auger" ||
                       name == "harvester_header";
        // Nothing sinks into the ground; what stands on its own reaches down to it.
        // Seedlings and young plants stand on the ridges of the soil under them; a gate's leaf hangs on its hinge.
        bool onRidges = name.rfind("crop_cell:", 0) == 0 && (name.find(":sprout") != std::string::npos || name.find(":young") != std::string::npos);
        bool standsAlone = !centred && name.find("body") == std::string::npos && name != "tool_sprayer" && !onRidges &&
                           name != "gate_leaf";
        if (!centred) {
            EXPECT_GE(m->boundsMin.y, -0.05f) << name << " is above the ground";
        }
        if (standsAlone) {
            EXPECT_LE(m->boundsMin.y, 0.05f) << name << " stands on the ground";
        }
        bool painted = false;
        for (const MeshVertex& v : m->vertices) painted = painted || v.color.a > 0.5f;
        // A wheel with a rim colour of its own is all fixed colours; everything else wears the paint somewhere.
        if (!wheel) {
            EXPECT_TRUE(painted) << name << " has parts that take the material";
        }
        // The copy for the distance is no dearer, and has the same outline.
        ASSERT_TRUE(m->far) << name;
        EXPECT_LE(m->far->indices.size(), m->indices.size()) << name;
        EXPECT_LT((m->far->boundsMax - m->boundsMax).length() + (m->far->boundsMin - m->boundsMin).length(),
                  0.08f * (m->boundsMax - m->boundsMin).length() + 0.02f)
            << name;
    }
    // Sizes a prefab lines up with: wheels by their diameter, a tractor by its length.
    struct Size {
        const char* name;
        int axis;
        float extent;
    };
    const Size sizes[] = {{"tractor_wheel:rear", 1, 1.6f}, {"tractor_wheel:front:yellow", 1, 1.0f},
                          {"harvester_wheel:front", 1, 1.6f}, {"tractor_wheel:rear", 0, 0.5f},
                          {"fence_section", 0, 4.2f}};
    for (const Size& s : sizes) {
        std::string error;
        auto m = Meshes::get(s.name, {1, 1, 1}, error);
        Vec3 d = m->boundsMax - m->boundsMin;
        EXPECT_NEAR(s.axis == 0 ? d.x : s.axis == 1 ? d.y : d.z, s.extent, s.extent * 0.06f) << s.name;
    }
    std::string error;
    auto tractor = Meshes::get("tractor_body:utility", {1, 1, 1}, error);
    EXPECT_GT(tractor->boundsMax.z - tractor->boundsMin.z, 4.0f);
    EXPECT_LT(tractor->far->indices.size(), tractor->indices.size() * 2 / 3);  // a tractor far off costs well under its own
    auto big = Meshes::get("tractor_body:utility", {2, 2, 2}, error);
    EXPECT_NEAR(big->boundsMax.y, tractor->boundsMax.y * 2, 1e-3);  // the size scales a model
    for (const char* bad : {"tractor_body", "tractor_body:", "tractor_body:spaceship", "tractor_wheel:rear:plaid", "barn:red",
                            "tractor_body:utility:", "tractor_body:utility:pointed", "tractor_body:utility:long:long"})
        EXPECT_FALSE(Meshes::known(bad)) << bad;
}

TEST(Models, ABonnetOptionReshapesTheBodyAndItsPlacesFollow) {
    std::string error;
    auto extent = [&](const char* name) {
        auto m = Meshes::get(name, {1, 1, 1}, error);
        return m ? m->boundsMax : Vec3{};
    };
    // The nose is the body's front; a sloped bonnet sits lower than the style's own.
    EXPECT_GT(extent("tractor_body:classic:long").z, extent("tractor_body:classic").z + 0.2f);
    EXPECT_LT(extent("tractor_body:classic:short").z, extent("tractor_body:classic").z - 0.2f);
    Models::TractorBodyPlaces plain, sloped, round, open;
    ASSERT_TRUE(Models::tractorBodyPlaces("tractor_body:utility", plain));
    ASSERT_TRUE(Models::tractorBodyPlaces("tractor_body:utility:sloped", sloped));
    ASSERT_TRUE(Models::tractorBodyPlaces("tractor_body:utility:round", round));
    ASSERT_TRUE(Models::tractorBodyPlaces("tractor_body:classic", open));
    EXPECT_LT(sloped.bonnetTop, plain.bonnetTop - 0.1f);
    EXPECT_EQ(round.bonnetTop, plain.bonnetTop);
    EXPECT_GT(plain.roof.y, open.roof.y);  // a cab's roof over an open seat's roll bar
    EXPECT_LT(plain.bonnetZ0, plain.bonnetZ1);
    // The places are those of the model: its widest point is its rear wheels'
    // outer faces once they are fitted at the places given.
    auto body = Meshes::get("tractor_body:utility", {1, 1, 1}, error);
    auto rear = Meshes::get("tractor_wheel:rear", {1, 1, 1}, error);
    ASSERT_TRUE(body && rear);
    EXPECT_NEAR(rear->boundsMax.y - rear->boundsMin.y, plain.rearAcross, 0.1f);
    EXPECT_NEAR(plain.rearWheel.y, plain.rearAcross * 0.5f, 1e-4);  // the rear wheels stand on the ground
    EXPECT_GT(-plain.rearWheel.x + rear->boundsMax.x, body->boundsMax.x - 0.05f);
    for (const char* notBody : {"tractor_wheel:rear", "barn", "tractor_body:spaceship"})
        EXPECT_FALSE(Models::tractorBodyPlaces(notBody, plain)) << notBody;
}

TEST(GraphicsQuality, EachLevelCostsMoreThanTheOneBelowAndTheStoredOneHolds) {
    Engine engine;
    PrefsStore store("");
    Prefs::setStore(&store);
    using namespace GraphicsQuality;
    Settings low = settings(Low), medium = settings(Medium), high = settings(High);
    EXPECT_EQ(low.shadowMapSize, 0);  // blobs only
    EXPECT_LT(medium.shadowMapSize, high.shadowMapSize);
    EXPECT_LE(low.drawDistance, medium.drawDistance);
    EXPECT_LE(medium.drawDistance, high.drawDistance);
    EXPECT_LE(low.renderScale, medium.renderScale);
    EXPECT_EQ(level(), kDefault);  // nothing stored yet
    setLevel(High);
    EXPECT_EQ(level(), High);
    EXPECT_EQ(current().shadowMapSize, high.shadowMapSize);
    setLevel(9);
    EXPECT_EQ(level(), High);
    Prefs::setInt(kPrefKey, -4);  // written by something else
    EXPECT_EQ(level(), kDefault);
    Prefs::setStore(nullptr);
}

class Pedals : public DrivenVehicle {
public:
    static void describe(ClassBuilder<Pedals>&) {}
};
TILLMARK_REGISTER(Pedals);

TEST(ExhaustSmoke, ThickensWithThePedalEitherWayAndNotOnTheBrake) {
    Engine engine;
    GameObject& tractor = engine.createObject("Tractor");
    auto& pedals = tractor.addComponent<Pedals>();
    GameObject& pipe = engine.createObject("Pipe");
    pipe.setParent(&tractor);
    auto& smoke = pipe.addComponent<ParticleSystem>();
    auto& look = pipe.addComponent<ExhaustSmoke>();
    struct Case {
        float throttle;
        bool brake;
        float scale;
    };
    const Case cases[] = {{0, false, look.idleScale}, {1, false, look.fullScale}, {-1, false, look.fullScale},
                          {0.5f, false, (look.idleScale + look.fullScale) / 2}, {1, true, look.idleScale}};
    for (const Case& c : cases) {
        pedals.throttle = c.throttle;
        pedals.brake = c.brake;
        engine.frame(1.0 / 60);
        EXPECT_NEAR(smoke.emissionScale, c.scale, 1e-4) << c.throttle << " " << c.brake;
    }
}

}  // namespace
}  // namespace tillmark
