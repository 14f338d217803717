/*
 * Checks the ambient actors and props by building small scenes with at(), letting simulated time
 * run, and reading back transforms, tags, animator parameters and preferences. Trigger and
 * collision handlers are called directly with made-up colliders, so these cases need no physical
 * contact. Timed behaviour is sampled just before or just after the moment it is due.
 * GuiManagers::lvlNumber and Prefs are global state rather than part of a scene, so the cases that
 * depend on them set them first.
 */
#include "gameplay/props.hpp"

#include <gtest/gtest.h>

#include "core/shared_services.hpp"
#include "gameplay/world_fixture_test.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/animation.hpp"

namespace tillmark {
namespace {

using PropsTest = WorldFixture;

// The first turn comes after 2 s and applies the starting yRotation of 5; later turns add 15,
// giving 20 and 35. Samples sit 0.05 s after each turn so that frame rounding cannot put them on
// the wrong side.
TEST_F(PropsTest, CircleWalkerTurnsFifteenDegreesEveryTwoSeconds) {
    GameObject& w = at("Walker", {0, 0, 0});
    auto& anim = w.addComponent<Animator>();
    auto& cm = w.addComponent<CharacterMove>();
    cm.chara = &anim;
    struct Step {
        double at;
        float heading;
    };
    double t = 0;
    for (Step s : {Step{2.05, 5}, Step{4.05, 20}, Step{6.05, 35}}) {
        // Step times count from the start of the test, while seconds() advances by a span, hence
        // the difference.
        seconds(s.at - t);
        t = s.at;
        EXPECT_NEAR(w.transform().eulerAngles().y, s.heading, 1e-3) << s.at;
    }
    // It walks where it faces at 10 m/s.
    EXPECT_GT(w.transform().position().length(), 50.0f);
}

// Headings 95 and 275 lie 180 degrees apart, which is what makes the path a line. The second
// sample, at 8.05 s, also shows that a turn clears "chara", while runSpeed stays at the 5 the
// touch left it with.
TEST_F(PropsTest, ToAndFroWalkerAndTheTouchedState) {
    GameObject& w = at("Walker", {0, 0, 0});
    auto& anim = w.addComponent<Animator>();
    auto& cm = w.addComponent<CharacterMove1>();
    cm.chara = &anim;
    seconds(4.05);
    EXPECT_NEAR(w.transform().eulerAngles().y, 95, 1e-3);
    cm.onTriggerEnter(collider("Player"));  // "Player" is not "player"
    EXPECT_EQ(anim.getInteger("chara"), 0);
    cm.onTriggerEnter(collider("player"));
    EXPECT_EQ(anim.getInteger("chara"), 1);
    EXPECT_FLOAT_EQ(cm.runSpeed, 5);
    seconds(4.0);
    EXPECT_NEAR(w.transform().eulerAngles().y, 275, 1e-3);
    EXPECT_EQ(anim.getInteger("chara"), 0);  // the cycle's end resets the look, not the speed
    EXPECT_FLOAT_EQ(cm.runSpeed, 5);
}

// No frame runs here, so the heading read back is the one the hit handler itself applies: from
// yRotation 5, two hits end at 4.
TEST_F(PropsTest, WalkerTurnsAwayFromTreesItHits) {
    GameObject& w = at("Walker", {0, 0, 0});
    auto& cm = w.addComponent<CharacterMove>();
    GameObject& tree = at("Tree", {0, 0, 1}, "tree");
    ControllerColliderHit hit;
    hit.gameObject = &tree;
    cm.onControllerColliderHit(hit);
    cm.onControllerColliderHit(hit);
    EXPECT_NEAR(w.transform().eulerAngles().y, 4, 1e-3);
}

TEST_F(PropsTest, BabyNeverHeadsBackToItsFirstPoint) {
    GameObject& b = at("Baby", {0, 0, 0});
    auto& run = b.addComponent<babyrun>();
    // The order matters: point 0 is the initial target and must not be chosen again, while 1 and 2
    // must both turn up.
    run.points = {&at("P0", {0, 0, 5}), &at("P1", {5, 0, 0}), &at("P2", {-5, 0, 0})};
    seconds(0.1);
    EXPECT_NEAR(b.transform().position().z, 1.0f, 0.2f);  // heading for point 0 at 10 m/s
    bool seen[3] = {false, false, false};
    GameObject& player = at("Kid", {}, "player");
    // Forty collisions give both remaining points ample chance to be picked. currPt indexes seen
    // directly, so it has to stay within 0 to 2.
    for (int i = 0; i < 40; ++i) {
        Collision c;
        c.gameObject = &player;
        run.onCollisionEnter(c);
        seen[run.currPt] = true;
    }
    EXPECT_FALSE(seen[0]);
    EXPECT_TRUE(seen[1] && seen[2]);
}

// From 40 m, eight steps of 2 m end at 24 m. At 26 m the ball is still outside the 25 m limit and
// takes one more step; the frame after that finds it inside and sets onetime.
TEST_F(PropsTest, BallChasesTwoMetresAFrameUntilWithinTwentyFiveMetres) {
    GameObject& player = at("Car", {0, 0, 0}, "Player");
    GameObject& ball = at("Ball", {0, 0, 40});
    auto& chase = ball.addComponent<footballlookat>();
    host.engine().frame(kFrame);  // finds the player, does not move yet
    EXPECT_EQ(chase.foot.get(), &player);
    EXPECT_FLOAT_EQ(ball.transform().position().z, 40);
    for (float expected : {38.f, 36.f, 34.f, 32.f, 30.f, 28.f, 26.f, 24.f}) {
        // Tripling the frame time must not change the 2 m step, which a speed scaled by delta time
        // would do.
        host.engine().frame(kFrame * 3);  // per frame, whatever the frame time
        EXPECT_NEAR(ball.transform().position().z, expected, 1e-4);
    }
    host.engine().frame(kFrame);
    EXPECT_TRUE(chase.onetime);
    // The player is now 124 m away, far outside the limit, so only the onetime latch can keep the
    // ball still.
    player.transform().setPosition({0, 0, -100});
    seconds(1);
    EXPECT_NEAR(ball.transform().position().z, 24, 1e-4);  // stopped for good
}

// The checks fall at 4.9, 5.1, 39.9, 40.1 and 75.1 s, bracketing the first two spawns and
// following the third.
TEST_F(PropsTest, SpawnerAddsBallsAtFiveFortyAndSeventyFiveSeconds) {
    GameObject& tmpl = at("Football", {0, -50, 0}, "ball");
    tmpl.setActive(false);
    GameObject& spot = at("Spot", {3, 0, 3});
    auto& spawner = at("Spawner", {}).addComponent<footballlokat>();
    spawner.footballs = &tmpl;
    spawner.pointtoin = &spot;
    auto balls = [&] {
        int n = 0;
        // The template carries the same "ball" tag as its copies, so it is left out by address.
        for (auto& o : host.engine().objects()) n += o->tag() == "ball" && o.get() != &tmpl;
        return n;
    };
    seconds(4.9);
    EXPECT_EQ(balls(), 0);
    seconds(0.2);
    EXPECT_EQ(balls(), 1);
    seconds(34.8);
    EXPECT_EQ(balls(), 1);
    seconds(0.2);
    EXPECT_EQ(balls(), 2);
    seconds(35);
    EXPECT_EQ(balls(), 3);
}

// Opening depends on the "Player" tag, closing does not: a "cow" leaving clears onetime and sets
// Direction to -1 just as the player would.
TEST_F(PropsTest, BarrierOpensWhileThePlayerStaysAndClosesOnAnyExit) {
    GameObject& gate = at("Gate", {});
    auto& anim = gate.addComponent<Animator>();
    gate.addComponent<barrierscript>();
    auto& mover = at("Volume", {}).addComponent<barriermover>();
    mover.movercheck = &gate;
    mover.onTriggerStay(collider("Untagged"));
    EXPECT_FALSE(mover.onetime);
    mover.onTriggerStay(collider("Player"));
    EXPECT_TRUE(mover.onetime);
    EXPECT_FLOAT_EQ(anim.getFloat("Direction"), 1);
    mover.onTriggerExit(collider("cow"));
    EXPECT_FALSE(mover.onetime);
    EXPECT_FLOAT_EQ(anim.getFloat("Direction"), -1);
}

TEST_F(PropsTest, HazardIsHiddenOnLevelOneOnly) {
    GameObject& mine = at("Mine", {});
    auto& l = at("Hazard", {}).addComponent<landmineactivittt>();
    l.landminn = &mine;
    // Ending on 1 again shows that the hazard follows the level number in both directions instead
    // of latching after its first change.
    for (int level : {1, 2, 8, 1}) {
        GuiManagers::lvlNumber = level;
        host.engine().frame(kFrame);
        EXPECT_EQ(mine.activeSelf(), level != 1) << level;
    }
}

TEST_F(PropsTest, ClassicLevelGoalRaisesProgressOnceWhenAhead) {
    struct Case {
        int chosen, reached;
        int levelsAfter, scoreAfter;
    };
    // Columns are chosen level, reached level, then the expected "levels" and "Completedscore".
    // Choosing 4 with 3 reached raises progress to 4 and scores 2; replaying 2 changes nothing;
    // choosing 3 with 3 reached scores 2 but leaves progress at 3.
    const Case cases[] = {{4, 3, 4, 2}, {2, 3, 3, 0}, {3, 3, 3, 2}};
    for (const Case& c : cases) {
        // Preferences outlive the scene objects, so each case resets all three keys or it would
        // inherit the previous result.
        Prefs::setInt("levelselect", c.chosen);
        Prefs::setInt("levels", c.reached);
        Prefs::setInt("Completedscore", 0);
        GameObject& panel = at("Success", {});
        GameObject& goalObj = at("Goal", {});
        auto& goal = goalObj.addComponent<LightWithTractor>();
        goal.success = &panel;
        host.engine().frame(kFrame);
        EXPECT_FALSE(panel.activeSelf());
        goal.onTriggerEnter(collider("Tractor"));
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_DOUBLE_EQ(host.engine().timeScale(), 0.0001);
        EXPECT_EQ(Prefs::getInt("levels"), c.levelsAfter);
        EXPECT_EQ(Prefs::getInt("Completedscore"), c.scoreAfter);
        goal.onTriggerEnter(collider("Tractor"));  // again: only freezes and shows
        EXPECT_EQ(Prefs::getInt("Completedscore"), c.scoreAfter);
        // The click undoes the freeze, so time runs at normal speed again before the scene change
        // is awaited below.
        goal.onClick();
        EXPECT_DOUBLE_EQ(host.engine().timeScale(), 1);
        EXPECT_EQ(Prefs::getInt("succcessful"), 10);
        destroy(goalObj);
        destroy(panel);
        seconds(0.1);
        EXPECT_EQ(host.engine().activeScene().name, "Main Menu");
    }
}

// Removal is checked after a frame has run, not straight after the call. The crate must survive
// the "tree" touch, both as the expected result and because d is used again afterwards; only
// "khetkatna" removes it.
TEST_F(PropsTest, SelfRemovingObjects) {
    GameObject& panel = at("Panel", {});
    panel.addComponent<Destruct>().DestroyCurrentPanel();
    GameObject& crate = at("Crate", {});
    auto& d = crate.addComponent<destroyingscriptt>();
    d.onTriggerEnter(collider("tree"));
    host.engine().frame(kFrame);
    EXPECT_EQ(host.engine().findPath("/Panel"), nullptr);
    EXPECT_NE(host.engine().findPath("/Crate"), nullptr);
    d.onTriggerEnter(collider("khetkatna"));
    host.engine().frame(kFrame);
    EXPECT_EQ(host.engine().findPath("/Crate"), nullptr);
}

}  // namespace
}  // namespace tillmark
