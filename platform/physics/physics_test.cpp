#include "platform/physics/physics.hpp"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/game_host.hpp"
#include "platform/physics/particles.hpp"
#include "platform/physics/trigger_overlap.hpp"
#include "platform/render/material.hpp"

namespace tillmark {
namespace {

// Writes every contact it hears about, as "kind:otherTag".
class ContactLog : public Script {
public:
    std::vector<std::string> heard;
    void onTriggerEnter(Collider& c) override { heard.push_back("enter:" + c.gameObject().tag()); }
    void onTriggerExit(Collider& c) override { heard.push_back("exit:" + c.gameObject().tag()); }
    void onCollisionEnter(const Collision& c) override { heard.push_back("hit:" + c.gameObject->tag()); }
    void onControllerColliderHit(const ControllerColliderHit& h) override { heard.push_back("cc:" + h.gameObject->tag()); }
    void onParticleCollision(GameObject& o) override { heard.push_back("particle:" + o.tag()); }
    int count(const std::string& what) const { return static_cast<int>(std::count(heard.begin(), heard.end(), what)); }
};

// Logs like ContactLog and switches a collider off at the first report it hears.
class SwitchOffOnContact : public ContactLog {
public:
    Collider* target = nullptr;
    void onTriggerEnter(Collider& c) override {
        ContactLog::onTriggerEnter(c);
        target->setEnabled(false);
    }
    void onCollisionEnter(const Collision& c) override {
        ContactLog::onCollisionEnter(c);
        target->setEnabled(false);
    }
};

// The same numbers every run, spread evenly over [lo, hi).
struct Uniform {
    std::uint32_t seed;
    float operator()(float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
};

struct World : ::testing::Test {
    GameHost host{{"", "", 1, {}}};
    Engine& engine = host.engine();

    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.frame(Engine::kFixedStep);
    }
    GameObject& box(const std::string& name, Vec3 at, Vec3 size, bool trigger = false, const std::string& tag = "Untagged") {
        GameObject& o = engine.createObject(name);
        o.setTag(tag);
        o.transform().setPosition(at);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    GameObject& ground() { return box("Ground", {0, -0.5f, 0}, {200, 1, 200}, false, "Ground"); }
    // A flat mesh ground `size` metres a side, laid out in `segments` squares a side.
    GameObject& meshPlane(float size, int segments) {
        GameObject& o = engine.createObject("Plane");
        o.setTag("Ground");
        auto& mesh = o.addComponent<MeshCollider>();
        mesh.size = {size, 0, size};
        mesh.segments = segments;
        return o;
    }
    // A 4-wheeled body of 400 kg with its wheels 0.3 m under the object.
    GameObject& car(Vec3 at) {
        GameObject& o = engine.createObject("Car");
        o.transform().setPosition(at);
        auto& rb = o.addComponent<Rigidbody>();
        rb.mass = 400;
        o.addComponent<BoxCollider>().size = {2, 1, 3.6f};
        for (Vec3 p : {Vec3{-1.1f, -0.3f, 1.3f}, Vec3{1.1f, -0.3f, 1.3f}, Vec3{-1.1f, -0.3f, -1.3f}, Vec3{1.1f, -0.3f, -1.3f}}) {
            GameObject& w = engine.createObject("Wheel", &o);
            w.transform().setLocalPosition(p);
            w.addComponent<WheelCollider>();
        }
        return o;
    }
    std::vector<WheelCollider*> wheels(GameObject& car) {
        std::vector<WheelCollider*> list;
        for (GameObject* c : car.children()) list.push_back(c->getComponent<WheelCollider>());
        return list;
    }
};

TEST_F(World, BodiesFallAndRestOnColliders) {
    ground();
    GameObject& crate = box("Crate", {0, 3, 0}, {1, 1, 1});
    auto& rb = crate.addComponent<Rigidbody>();
    steps(150);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb.velocity().length(), 0.0f, 0.05f);
    // A frozen body stays where it is and loses its speed at once.
    rb.setVelocity({3, 0, 0});
    rb.setConstraints(RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(rb.velocity().length(), 0.0f);
    Vec3 before = crate.transform().position();
    steps(20);
    EXPECT_NEAR(Vec3::distance(crate.transform().position(), before), 0.0f, 1e-3f);
}

TEST_F(World, CentreOfMassIsTheCollidersCentroidUntilSet) {
    GameObject& o = engine.createObject("Body");
    o.addComponent<Rigidbody>().useGravity = false;
    GameObject& part = box("Part", {0, 0, 0}, {1, 1, 1});
    part.setParent(&o);
    part.transform().setLocalPosition({2, 0, 0});
    auto* rb = o.getComponent<Rigidbody>();
    EXPECT_NEAR(rb->centerOfMass().x, 2.0f, 1e-5f);
    rb->setCenterOfMass({2, -0.75f, 0.5f});
    EXPECT_NEAR(rb->worldCenterOfMass().y, -0.75f, 1e-5f);
    // Moving the centre does not move the object.
    steps(5);
    EXPECT_NEAR(o.transform().position().x, 0.0f, 1e-4f);
}

TEST_F(World, TriggersReportEnterOnceAndExitToBothSidesAndTheBody) {
    GameObject& cell = box("Cell", {0, 0, 5}, {1, 1, 1}, true, "plough");
    auto& cellLog = cell.addComponent<ContactLog>();
    GameObject& tool = engine.createObject("Tool");
    tool.setTag("Player");
    auto& rb = tool.addComponent<Rigidbody>();
    rb.isKinematic = true;
    auto& bodyLog = tool.addComponent<ContactLog>();
    GameObject& blade = box("Blade", {0, 0, 0}, {1, 1, 0.5f}, true, "Blade");
    blade.setParent(&tool);
    auto& bladeLog = blade.addComponent<ContactLog>();
    steps(2);
    for (int i = 0; i <= 50; ++i) {
        tool.transform().setPosition({0, 0, 0.2f * static_cast<float>(i)});
        steps(1);
    }
    EXPECT_EQ(bladeLog.count("enter:plough"), 1);
    EXPECT_EQ(bladeLog.count("exit:plough"), 1);
    EXPECT_EQ(bodyLog.count("enter:plough"), 1);  // the rigid body's object hears its child's contacts
    EXPECT_EQ(cellLog.count("enter:Blade"), 1);
    EXPECT_EQ(cellLog.count("exit:Blade"), 1);
}

// The trigger tests answer as Bullet's box-box contacts do: overlapping
// exactly when that finds a point at or inside both boxes.
TEST(TriggerOverlap, BoxesOverlapWhereBulletsBoxContactsFindPenetration) {
    struct Points : btDiscreteCollisionDetectorInterface::Result {
        bool touching = false;
        void setShapeIdentifiersA(int, int) override {}
        void setShapeIdentifiersB(int, int) override {}
        void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override { touching = touching || depth <= 0; }
    };
    Uniform rnd{12345};
    int overlapping = 0;
    for (int i = 0; i < 3000; ++i) {
        btVector3 ha(rnd(0.1f, 3), rnd(0.1f, 1), rnd(0.1f, 2)), hb(rnd(0.1f, 3), rnd(0.1f, 1), rnd(0.1f, 2));
        btTransform ta(btQuaternion(btVector3(rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)).safeNormalize(), rnd(0, 6.3f)),
                       btVector3(rnd(-3, 3), rnd(-1, 1), rnd(-3, 3)));
        btTransform tb(btQuaternion(btVector3(rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)).safeNormalize(), rnd(0, 6.3f)),
                       btVector3(rnd(-3, 3), rnd(-1, 1), rnd(-3, 3)));
        btBoxShape a(ha), b(hb);
        btBoxBoxDetector detector(&a, &b);
        btDiscreteCollisionDetectorInterface::ClosestPointInput in;
        in.m_transformA = ta;
        in.m_transformB = tb;
        Points out;
        detector.getClosestPoints(in, out, nullptr);
        const bool ours = boxesOverlap(ta, a.getHalfExtentsWithMargin(), tb, b.getHalfExtentsWithMargin());
        EXPECT_EQ(ours, out.touching) << "pair " << i;
        overlapping += ours ? 1 : 0;
    }
    EXPECT_GT(overlapping, 500);  // both answers were tried many times
    EXPECT_LT(overlapping, 2500);
}

TEST(TriggerOverlap, ABoxMeetsATriangleThroughItsFaceItsEdgeOrNotAtAll) {
    const btVector3 half(1, 1, 1);
    struct Case {
        const char* what;
        btVector3 v0, v1, v2;
        bool overlaps;
    };
    const Case cases[] = {
        {"a floor under the box's middle", {-5, 0, -5}, {5, 0, -5}, {0, 0, 5}, true},
        {"a floor just under the box", {-5, -1.01f, -5}, {5, -1.01f, -5}, {0, -1.01f, 5}, false},
        {"a small triangle inside", {-0.1f, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, true},
        {"a slanted triangle past a corner", {3.2f, 0, 0}, {0, 3.2f, 0}, {0, 0, 3.2f}, false},
        {"a slanted triangle cutting a corner", {2.5f, 0, 0}, {0, 2.5f, 0}, {0, 0, 2.5f}, true},
        {"beside the box", {1.5f, -2, 0}, {3, 2, 0}, {1.5f, 2, 0.5f}, false},
        {"past an edge, the bounds overlapping", {2.3f, 0, -0.5f}, {0, 2.3f, -0.5f}, {1.15f, 1.15f, 0.5f}, false},
        {"across an edge, the bounds overlapping", {2.3f, 0, -0.5f}, {0, 2.3f, -0.5f}, {0.9f, 0.9f, 0.5f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(boxOverlapsTriangle(half, c.v0, c.v1, c.v2), c.overlaps) << c.what;
}

TEST_F(World, AToolsTriggerHearsTheGroundMeshItDragsOver) {
    meshPlane(40, 8);
    GameObject& tool = engine.createObject("Tool");
    tool.addComponent<Rigidbody>().isKinematic = true;
    GameObject& share = box("Share", {0, 0, 0}, {2, 0.7f, 1}, true, "plough");
    share.setParent(&tool);
    auto& log = share.addComponent<ContactLog>();
    tool.transform().setPosition({0, 2, 0});
    steps(3);
    EXPECT_TRUE(log.heard.empty());
    // Down into the ground, along it over several triangles, then lifted off.
    tool.transform().setPosition({0, 0.2f, 0});
    for (int i = 0; i < 30; ++i) {
        tool.transform().setPosition({0.5f * static_cast<float>(i) - 7, 0.2f, 3});
        steps(1);
    }
    tool.transform().setPosition({0, 0.5f, 0});  // its underside 0.15 m clear
    steps(3);
    EXPECT_EQ(log.count("enter:Ground"), 1);
    EXPECT_EQ(log.count("exit:Ground"), 1);
}

// Rays gathered for the wheels meet a plane's grid square by square instead
// of through the mesh's tree, and must find what the world's ray test finds.
TEST_F(World, GatheredRaysOnAPlaneFindWhatTheWorldsRayTestFinds) {
    GameObject& plane = meshPlane(40, 8);
    plane.transform().setPosition({3, 0.5f, -2});
    plane.transform().setEulerAngles({4, 30, 0});
    plane.transform().setLocalScale({1.5f, 1, 0.8f});
    box("Crate", {6, 1, 6}, {2, 2, 2});  // a solid box over part of it
    PhysicsWorld& world = *PhysicsWorld::current();
    steps(1);
    Uniform rnd{99};
    const float square = 40.0f / 8;
    int hits = 0, onASide = 0;
    for (int i = 0; i < 2000; ++i) {
        Vec3 from{rnd(-35, 35), rnd(0.5f, 4), rnd(-35, 35)};
        Vec3 dir = Vec3{rnd(-0.4f, 0.4f), -1, rnd(-0.4f, 0.4f)}.normalized();
        float reach = rnd(1, 6);
        RaycastHit usual, gathered;
        const bool a = world.raycast(from, dir, reach, false, usual);
        Vec3 to = from + dir * reach;
        world.gather({std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)},
                     {std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)}, nullptr);
        const bool b = world.raycastGathered(from, dir, reach, gathered, nullptr);
        ASSERT_EQ(a, b) << "ray " << i;
        if (!a) continue;
        ++hits;
        EXPECT_EQ(usual.gameObject, gathered.gameObject) << "ray " << i;
        // Within Bullet's edge tolerance of a square's side either square's
        // triangle may answer, and its distance differ in the last bit.
        Vec3 local = plane.transform().inverseTransformPoint(usual.point);
        auto offSide = [&](float c) { return std::fabs(c / square - std::round(c / square)) * square; };
        if (usual.gameObject == &plane && std::min(offSide(local.x), offSide(local.z)) < 0.02f) {
            ++onASide;
            EXPECT_NEAR(usual.distance, gathered.distance, 1e-5f) << "ray " << i;
            continue;
        }
        EXPECT_EQ(usual.distance, gathered.distance) << "ray " << i;
        EXPECT_EQ(usual.point, gathered.point) << "ray " << i;
        EXPECT_EQ(usual.normal, gathered.normal) << "ray " << i;
    }
    EXPECT_GT(hits, 400);  // the rest fall short of the plane or miss it
    EXPECT_LT(onASide, 40);
}

TEST_F(World, ASwitchedOffOrDestroyedColliderStopsReporting) {
    GameObject& a = box("A", {0, 0, 0}, {1, 1, 1}, true, "A");
    GameObject& b = box("B", {3, 0, 0}, {1, 1, 1}, true, "B");
    GameObject& tool = box("Tool", {0, 0, 0}, {1, 1, 1}, true, "Tool");
    tool.addComponent<Rigidbody>().isKinematic = true;
    auto& log = tool.addComponent<ContactLog>();
    steps(2);
    ASSERT_EQ(log.count("enter:A"), 1);
    a.getComponent<BoxCollider>()->setEnabled(false);
    steps(3);
    EXPECT_EQ(log.count("exit:A"), 0);
    a.getComponent<BoxCollider>()->setEnabled(true);
    steps(2);
    EXPECT_EQ(log.count("enter:A"), 2);  // back on, it meets the tool anew

    tool.transform().setPosition({3, 0, 0});
    destroy(b);  // gone at the end of this frame, before it is met
    steps(3);
    EXPECT_EQ(log.count("enter:B"), 0);
}

TEST_F(World, AColliderSwitchedOffByAReportSaysNothingMoreWhileItsObjectStaysActive) {
    // A box meets two others in the same step and switches its own collider off
    // at the first report: the second pair is not reported to either side.
    struct Case {
        const char* what;
        bool trigger;
        float moverY, cellY;  // a trigger overlaps at once; a solid box falls onto the cells
        int steps;
    };
    const Case cases[] = {{"triggers", true, 0, 0, 2}, {"collisions", false, 1, -0.5f, 60}};
    float z = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z += 10;
        GameObject& a = box("A", {-0.55f, c.cellY, z}, {1, 1, 1}, c.trigger, "A");
        GameObject& b = box("B", {0.55f, c.cellY, z}, {1, 1, 1}, c.trigger, "B");
        auto& aLog = a.addComponent<ContactLog>();
        auto& bLog = b.addComponent<ContactLog>();
        GameObject& mover = box("Mover", {0, c.moverY, z}, {1, 1, 1}, c.trigger, "Mover");
        auto& rb = mover.addComponent<Rigidbody>();
        rb.isKinematic = c.trigger;
        auto& log = mover.addComponent<SwitchOffOnContact>();
        log.target = mover.getComponent<BoxCollider>();
        steps(c.steps);
        std::string kind = c.trigger ? "enter:" : "hit:";
        int heardA = log.count(kind + "A"), heardB = log.count(kind + "B");
        EXPECT_EQ(heardA + heardB, 1);
        EXPECT_TRUE(mover.activeInHierarchy());
        // The cell the mover did not hear of did not hear of the mover either.
        const ContactLog& other = heardA ? bLog : aLog;
        EXPECT_EQ(other.count(kind + "Mover"), 0);
    }
}

TEST_F(World, CollisionsReachBothObjectsWithTheOtherTag) {
    GameObject& floor = ground();
    auto& floorLog = floor.addComponent<ContactLog>();
    GameObject& crate = box("Crate", {0, 2, 0}, {1, 1, 1}, false, "Crate");
    crate.addComponent<Rigidbody>();
    auto& crateLog = crate.addComponent<ContactLog>();
    steps(100);
    EXPECT_EQ(crateLog.count("hit:Ground"), 1);
    EXPECT_EQ(floorLog.count("hit:Crate"), 1);
}

TEST_F(World, RayCastsReturnObjectPointNormalAndTextureCoordinate) {
    GameObject& plane = meshPlane(10, 4);
    box("Cell", {2, 1, -2}, {1, 1, 1}, true, "plough");
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({2.5f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject, &plane);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    // u runs along +x and v along +z across the plane's 10 m.
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.5f, 1e-4f);
    // Triggers are hit unless the caster says otherwise.
    ASSERT_TRUE(Physics::raycast({2, 5, -2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject->tag(), "plough");
    ASSERT_TRUE(Physics::raycast({2, 5, -2}, {0, -1, 0}, hit, 100, false));
    EXPECT_EQ(hit.gameObject, &plane);
    EXPECT_FALSE(Physics::raycast({2, 5, -2}, {0, 1, 0}, hit));
    EXPECT_FALSE(Physics::raycast({2, 5, -2}, {0, -1, 0}, hit, 3.0f, false));
}

TEST_F(World, RayCastsWithoutAPositiveLengthHitNothing) {
    box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    box("Roof", {0, 4, 0}, {10, 1, 10});
    box("Crate", {3, 0.5f, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 2, 0}, {0, 1, 0}, hit, 5));
    // Cast up from between floor and roof: a negative length would reach the
    // floor behind the ray, an unbounded one the roof ahead, and one of zero
    // starts inside the crate.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (float length : {0.0f, -5.0f, -inf, nan}) {
        EXPECT_FALSE(Physics::raycast({0, 2, 0}, {0, 1, 0}, hit, length)) << length;
        EXPECT_FALSE(Physics::raycast({3, 0.5f, 0}, {0, 1, 0}, hit, length)) << length;
    }
}

TEST_F(World, WheelsCarryDriveBrakeAndSteerTheBody) {
    ground();
    GameObject& body = car({0, 1.0f, 0});
    auto w = wheels(body);
    steps(100);
    for (WheelCollider* wheel : w) EXPECT_TRUE(wheel->isGrounded());
    float rest = body.transform().position().y;
    EXPECT_GT(rest - 0.5f, 0.3f);  // held up by the springs: the box's bottom is clear of the ground
    EXPECT_LT(rest, 1.1f);

    // Rear-wheel drive: the body speeds up forwards and the wheels roll with it.
    w[2]->motorTorque = w[3]->motorTorque = 400;
    steps(100);
    auto* rb = body.getComponent<Rigidbody>();
    float v = Vec3::dot(rb->velocity(), body.transform().forward());
    EXPECT_GT(v, 5.0f);
    EXPECT_NEAR(w[2]->rpm, v / (2 * kPi * w[2]->radius) * 60.0f, 0.05f * w[2]->rpm);
    EXPECT_NEAR(body.transform().position().x, 0.0f, 0.01f);  // straight

    // A positive steer angle turns the heading to the right (+x).
    w[0]->steerAngle = w[1]->steerAngle = 15;
    steps(50);
    EXPECT_GT(body.transform().forward().x, 0.2f);

    // Brakes bring it to a stop and hold it there.
    for (WheelCollider* wheel : w) {
        wheel->motorTorque = 0;
        wheel->steerAngle = 0;
        wheel->brakeTorque = 3000;
    }
    steps(200);
    EXPECT_NEAR(rb->velocity().length(), 0.0f, 0.05f);
    EXPECT_NEAR(w[2]->rpm, 0.0f, 0.5f);
    Vec3 p;
    Quat q;
    w[0]->getWorldPose(p, q);
    EXPECT_NEAR(p.y, w[0]->radius, 0.05f);  // the wheel stands on the ground
}

TEST_F(World, EveryWheelOfALongVehicleCarriesAndRolls) {
    ground();
    // 2000 kg on twenty wheels in five rows: each spring takes a twentieth of the weight.
    GameObject& o = engine.createObject("Trailer");
    o.transform().setPosition({0, 1.2f, 0});
    auto& rb = o.addComponent<Rigidbody>();
    rb.mass = 2000;
    o.addComponent<BoxCollider>().size = {2.4f, 1, 5.6f};
    std::vector<WheelCollider*> w;
    for (float z : {-2.4f, -1.2f, 0.0f, 1.2f, 2.4f})
        for (float x : {-1.1f, -0.4f, 0.4f, 1.1f}) {
            GameObject& wheel = engine.createObject("Wheel", &o);
            wheel.transform().setLocalPosition({x, -0.3f, z});
            w.push_back(&wheel.addComponent<WheelCollider>());
        }
    steps(100);
    const WheelCollider& first = *w.front();
    float compression = rb.mass * 9.81f / (static_cast<float>(w.size()) * first.spring);
    // Mounts hang 0.3 m under the object and reach radius + travel below them.
    EXPECT_NEAR(o.transform().position().y, 0.3f + first.suspensionDistance + first.radius - compression, 0.002f);
    EXPECT_NEAR(o.transform().forward().y, 0.0f, 1e-3f);  // level: the last row carries its share

    for (WheelCollider* wheel : w) wheel->motorTorque = 300;
    steps(50);
    float v = Vec3::dot(rb.velocity(), o.transform().forward());
    ASSERT_GT(v, 1.0f);
    for (WheelCollider* wheel : w) {
        EXPECT_TRUE(wheel->isGrounded());
        EXPECT_NEAR(wheel->rpm, v / (2 * kPi * wheel->radius) * 60.0f, 0.05f * wheel->rpm);
    }
}

TEST_F(World, ParkedBodiesSleepAndADrivenWheelWakesThem) {
    ground();
    GameObject& body = car({0, 1.0f, 0});
    auto w = wheels(body);
    for (WheelCollider* wheel : w) wheel->brakeTorque = 100;
    steps(250);
    auto* rb = body.getComponent<Rigidbody>();
    EXPECT_TRUE(rb->isSleeping());
    EXPECT_EQ(host.module<PhysicsWorld>()->stats().sleepingBodies, 1);
    w[2]->brakeTorque = w[3]->brakeTorque = 0;
    w[2]->motorTorque = 200;
    steps(2);
    EXPECT_FALSE(rb->isSleeping());
}

TEST_F(World, CharacterControllerSlidesAlongWallsAndStandsOnGround) {
    ground();
    box("Wall", {0, 1, 3}, {10, 2, 1}, false, "Wall");
    GameObject& walker = engine.createObject("Walker");
    walker.transform().setPosition({0, 1.05f, 0});
    auto& cc = walker.addComponent<CharacterController>();
    auto& log = walker.addComponent<ContactLog>();
    steps(1);
    int flags = cc.move({0, -0.2f, 0});
    EXPECT_TRUE(flags & CharacterController::CollidedBelow);
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(walker.transform().position().y, 1.0f, 0.05f);
    // Into the wall at an angle: stopped in z, sliding on in x.
    flags = cc.move({2, 0, 4});
    EXPECT_TRUE(flags & CharacterController::CollidedSides);
    EXPECT_LT(walker.transform().position().z, 2.0f);
    EXPECT_GT(walker.transform().position().x, 1.0f);
    EXPECT_GE(log.count("cc:Wall"), 1);
}

TEST_F(World, ACharacterThatHitsABodyHearsOfTheColliderItMet) {
    // One body made of two boxes on child objects; the walker meets each in turn.
    GameObject& cart = engine.createObject("Cart");
    cart.transform().setPosition({0, 1, 6});
    cart.addComponent<Rigidbody>().isKinematic = true;
    for (auto [name, x] : {std::pair{"Cab", -3.0f}, std::pair{"Trolley", 3.0f}}) {
        GameObject& part = box(name, {}, {2, 2, 2}, false, name);
        part.setParent(&cart);
        part.transform().setLocalPosition({x, 0, 0});
    }
    GameObject& walker = engine.createObject("Walker");
    auto& cc = walker.addComponent<CharacterController>();
    auto& log = walker.addComponent<ContactLog>();
    steps(1);
    for (auto [name, x] : {std::pair{"Cab", -3.0f}, std::pair{"Trolley", 3.0f}}) {
        SCOPED_TRACE(name);
        walker.transform().setPosition({x, 1, 0});
        log.heard.clear();
        EXPECT_TRUE(cc.move({0, 0, 6}) & CharacterController::CollidedSides);
        EXPECT_EQ(log.heard, std::vector<std::string>{std::string("cc:") + name});
    }
}

TEST_F(World, ParticlesEmitWhileOnAndReportWhatTheyHit) {
    GameObject& target = box("Trolley", {0, 0, 0}, {4, 1, 4}, false, "troly");
    auto& targetLog = target.addComponent<ContactLog>();
    GameObject& spout = engine.createObject("Spout");
    spout.transform().setPosition({0, 3, 0});
    spout.transform().setEulerAngles({90, 0, 0});  // pouring down
    auto& ps = spout.addComponent<ParticleSystem>();
    ps.emitting = false;
    ps.rateOverTime = 50;
    ps.collision = true;
    auto& spoutLog = spout.addComponent<ContactLog>();
    steps(10);
    EXPECT_EQ(ps.particleCount(), 0u);
    ps.setEmission(true);
    steps(10);  // 0.2 s at 50 a second
    EXPECT_GE(ps.particleCount(), 9u);
    steps(50);
    EXPECT_GE(spoutLog.count("particle:troly"), 1);
    EXPECT_GE(targetLog.count("particle:Untagged"), 1);
    ps.setEmission(false);
    steps(100);
    EXPECT_EQ(ps.particleCount(), 0u);
}

}  // namespace
}  // namespace tillmark
