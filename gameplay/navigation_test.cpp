#include "gameplay/navigation.hpp"

#include <gtest/gtest.h>

#include "gameplay/world_fixture_test.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

class NavigationTest : public WorldFixture {
protected:
    // How squarely the arrow's forward axis points at the target (1 = straight at it).
    static float yawTowards(const GameObject& arrow, const GameObject& target) {
        Vec3 d = target.transform().position() - arrow.transform().position();
        return Vec3::dot(arrow.transform().forward(), d.normalized());
    }
};

TEST_F(NavigationTest, ArrowFollowsThePhaseTargetAndHoldsWithoutOne) {
    GameObject& tool = at("Tool", {10, 0, 0}, "tool");
    GameObject& check = at("Check", {0, 0, 10}, "CheckPoint");
    GameObject& home = at("Home", {-10, 0, 0}, "home");
    GameObject& arrow = at("Arrow", {0, 0, 0});
    auto& look = arrow.addComponent<lookscript>();
    Prefs::setInt("allfollow", 10);
    frames(1);
    EXPECT_GT(yawTowards(arrow, tool), 0.999f);
    EXPECT_EQ(look.targets.get(), &tool);
    // The tool is taken: it disappears and the phase moves on.
    tool.setActive(false);
    Prefs::setInt("allfollow", 100);
    frames(1);
    EXPECT_GT(yawTowards(arrow, check), 0.999f);
    Prefs::setInt("allfollow", 300);
    frames(1);
    EXPECT_GT(yawTowards(arrow, home), 0.999f);
    // Phase 500 or nothing to aim at: the arrow keeps its direction.
    for (int phase : {500, 0}) {
        Prefs::setInt("allfollow", phase);
        frames(1);
        EXPECT_GT(yawTowards(arrow, home), 0.999f);
    }
    home.setActive(false);
    Prefs::setInt("allfollow", 200);
    frames(1);
    EXPECT_GT(yawTowards(arrow, home), 0.999f);
    // lookarrow has its own table.
    GameObject& dest = at("Dest", {0, 0, -10}, "destination");
    auto& other = arrow.addComponent<lookarrow>();
    Prefs::setInt("allfollow", 10);
    frames(1);
    EXPECT_EQ(other.targets.get(), &dest);
}

TEST_F(NavigationTest, WalkerPausesAtEachPointAndLoops) {
    GameObject& a = at("A", {0, 0, 4});
    GameObject& b = at("B", {4, 0, 4});
    GameObject& walker = at("Walker", {0, 1, 0});
    walker.addComponent<CharacterController>();
    auto& w = walker.addComponent<waypointhandle>();
    w.waypoint = {&a, &b};
    w.pauseDuration = 2;
    w.patrolSpeed = 3;
    frames(90);  // 3.5 m at 3 m/s brings it within 0.5 m of A
    EXPECT_EQ(w.currentWaypoint, 0);
    EXPECT_LT(Vec3::distance({0, 1, 4}, walker.transform().position()), 0.5f);
    EXPECT_NEAR(walker.transform().position().y, 1, 1e-3);  // no gravity, height kept
    EXPECT_GT(w.curTime, 0);
    frames(90);  // still within the 2 s pause
    EXPECT_EQ(w.currentWaypoint, 0);
    frames(40);
    EXPECT_EQ(w.currentWaypoint, 1);
    // B, its pause, then past the last point with loop on: the first again.
    std::vector<int> seen{1};
    for (int i = 0; i < 400 && seen.size() < 3; ++i) {
        frames(1);
        if (w.currentWaypoint != seen.back()) seen.push_back(w.currentWaypoint);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    // Paused game: no step.
    Vec3 before = walker.transform().position();
    host.engine().setTimeScale(0);
    frames(30);
    EXPECT_EQ(walker.transform().position(), before);
}

TEST_F(NavigationTest, MoveGoStartingOnItsPointNeverMoves) {
    GameObject& p = at("P", {0, 0, 0.05f});
    GameObject& q = at("Q", {0, 0, 10});
    GameObject& car = at("Car", {0, 0, 0});
    auto& m = car.addComponent<moveGO>();
    m.waypoint = {&p, &q};
    frames(30);
    EXPECT_EQ(car.transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(m.currentWaypoint, 0);
}

TEST_F(NavigationTest, MoveGoDrivesPointToPointAndWraps) {
    GameObject& p = at("P", {0, 0, 3});
    GameObject& q = at("Q", {3, 0, 3});
    GameObject& car = at("Car", {0, 0, 0});
    auto& m = car.addComponent<moveGO>();
    m.speed = 6;
    m.minDistance = 0.2f;
    m.waypoint = {&p, &q};
    frames(40);  // 3 m at 6 m/s: arrived at P, heading for Q
    EXPECT_EQ(m.currentWaypoint, 1);
    frames(40);
    EXPECT_EQ(m.currentWaypoint, 0);  // after the last point, the first again
}

TEST_F(NavigationTest, HaltedMoverRestartsThreeSecondsAfterTheFirstEntry) {
    GameObject& p = at("P", {0, 0, 50});
    GameObject& chicken = at("Chicken", {0, 0, 0});
    GameObject& mover = at("Mover", {0, 0, 0});
    auto& lc = mover.addComponent<lerp_cam>();
    lc.wayPoints = {&p};
    lc.chicken = &chicken;
    lc.speed = 10;
    GameObject& gate = at("Gate", {0, 0, 0});
    auto& halt = gate.addComponent<activatelerpcam>();
    halt.vehiclesz = &mover;
    frames(1);
    GameObject& player = at("PlayerCar", {0, 0, 0}, "Player");
    auto& col = player.addComponent<BoxCollider>();
    halt.onTriggerEnter(col);
    EXPECT_FALSE(lc.enabled());
    frames(120);
    halt.onTriggerEnter(col);  // a second entry 2 s later
    Vec3 still = chicken.transform().position();
    frames(59);
    EXPECT_FALSE(lc.enabled());
    EXPECT_EQ(chicken.transform().position(), still);
    frames(2);
    EXPECT_TRUE(lc.enabled());  // the first entry's call restarts it
    frames(10);
    EXPECT_GT(chicken.transform().position().z, still.z);
    // Other tags do not halt it.
    player.setTag("Untagged");
    halt.onTriggerEnter(col);
    EXPECT_TRUE(lc.enabled());
}

TEST_F(NavigationTest, SinglePointChickenStepsAcrossItsPoint) {
    GameObject& p = at("P", {0, 0, 1});
    GameObject& chicken = at("Chicken", {0, 0, 0});
    auto& lc = at("Mover", {}).addComponent<lerp_cam>();
    lc.wayPoints = {&p};
    lc.chicken = &chicken;
    lc.speed = 24;  // 0.4 m a frame
    frames(2);
    EXPECT_NEAR(chicken.transform().position().z, 0.8f, 1e-4);  // within 0.3 m: the index wraps to 0
    EXPECT_EQ(lc.waypointIndex, 0);
    frames(1);
    EXPECT_NEAR(chicken.transform().position().z, 1.2f, 1e-4);  // a full step carries it past
    frames(1);
    EXPECT_NEAR(chicken.transform().position().z, 0.8f, 1e-4);  // and back
}

TEST_F(NavigationTest, OpponentsFlagTheirEndPoint) {
    GameObject& opp = at("Opp", {});
    auto& o1 = opp.addComponent<OpponentsScript>();
    auto& o2 = opp.addComponent<Opponent2>();
    GameObject& end = at("End", {}, "EndPoint");
    auto& col = end.addComponent<BoxCollider>();
    GameObject& other = at("Other", {});
    auto& col2 = other.addComponent<BoxCollider>();
    o1.onTriggerEnter(col2);
    EXPECT_EQ(Prefs::getInt("alreadyFailed"), 0);
    o2.onTriggerEnter(col);
    EXPECT_EQ(Prefs::getInt("alreadyFailed"), 100);
}

}  // namespace
}  // namespace tillmark
