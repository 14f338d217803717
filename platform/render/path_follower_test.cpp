#include "platform/render/path_follower.hpp"

#include <gtest/gtest.h>

#include "platform/host/game_host.hpp"

namespace tillmark {
namespace {

class PathFollowerTest : public ::testing::Test {
protected:
    PathFollower& follower(std::vector<Vec3> points, float speed = 2) {
        GameObject& o = host.engine().createObject("Mover");
        auto& f = o.addComponent<PathFollower>();
        f.points = std::move(points);
        f.speed = speed;
        return f;
    }
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) host.engine().frame(dt);
    }
    GameHost host{{"", "", 1, {}}};
};

TEST_F(PathFollowerTest, ConstantSpeedAlongACurveThroughItsPoints) {
    PathFollower& f = follower({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {8, 0, 4}});
    const float len = f.length();
    EXPECT_GT(len, 12.0f);  // longer than the straight legs' 12 m: it curves
    EXPECT_LT(len, 13.5f);
    // Control points lie on the curve.
    Vec3 p = f.pointAt(0);
    EXPECT_NEAR(p.x, 0, 1e-4);
    p = f.pointAt(len);
    EXPECT_NEAR(p.x, 8, 1e-4);
    EXPECT_NEAR(p.z, 4, 1e-4);
    // Equal time, equal distance: five frames of 0.1 s at 2 m/s is 1 m each time.
    Vec3 last = f.gameObject().transform().localPosition();
    for (int step = 0; step < 4; ++step) {
        frames(5);
        EXPECT_NEAR(f.distance, (step + 1) * 1.0f, 1e-4);
        Vec3 now = f.gameObject().transform().localPosition();
        EXPECT_NEAR(Vec3::distance(now, last), 1.0f, 0.05f);  // a chord is a little shorter than its arc
        last = now;
    }
}

TEST_F(PathFollowerTest, StopsAtEitherEndAndFacesAlongThePath) {
    PathFollower& f = follower({{0, 0, 0}, {0, 0, 3}}, 10);
    frames(10);
    EXPECT_FLOAT_EQ(f.distance, 3);
    EXPECT_TRUE(f.atEnd());
    EXPECT_NEAR(f.gameObject().transform().localPosition().z, 3, 1e-4);
    EXPECT_NEAR(f.gameObject().transform().forward().z, 1, 1e-4);
    f.setForward(false);
    EXPECT_FALSE(f.atEnd());
    frames(10);
    EXPECT_FLOAT_EQ(f.distance, 0);
    EXPECT_TRUE(f.atEnd());
    // Backing up still faces the path's forward direction.
    EXPECT_NEAR(f.gameObject().transform().forward().z, 1, 1e-4);
}

TEST_F(PathFollowerTest, AnInactiveObjectWaitsWhereItIs) {
    PathFollower& f = follower({{0, 0, 0}, {0, 0, 10}});
    f.gameObject().setActive(false);
    frames(5);
    EXPECT_FLOAT_EQ(f.distance, 0);
    f.gameObject().setActive(true);
    frames(5);
    EXPECT_NEAR(f.distance, 1, 1e-4);
}

TEST_F(PathFollowerTest, TimeScaleZeroHoldsIt) {
    PathFollower& f = follower({{0, 0, 0}, {0, 0, 10}});
    host.engine().setTimeScale(0);
    frames(5);
    EXPECT_FLOAT_EQ(f.distance, 0);
}

}  // namespace
}  // namespace tillmark
