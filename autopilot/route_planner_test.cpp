#include "autopilot/route_planner.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tillmark::autopilot {
namespace {

constexpr float kTurn = 6;  // metres: the test vehicle's turning radius

VehicleShape testVehicle() {
    VehicleShape s;
    s.circles = {-0.9f, 0.9f};
    s.radius = 1.2f;
    s.turnRadius = kTurn;
    return s;
}

GroundMap openGround() { return GroundMap({-60, -60}, {60, 60}, 0.5f); }

Obstacle box(Vec2 lo, Vec2 hi) { return {{{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}}, 0}; }

PlanGoal area(Vec2 center, float half) { return {{center, {half, half}, 0}, std::nullopt, 0}; }

// A path a vehicle of that turning circle can drive: its points a step apart,
// each turn no tighter than the circle, every point clear of the map.
void expectDrivable(const Path& path, const RoutePlanner& planner) {
    ASSERT_GE(path.size(), 2u);
    for (std::size_t i = 1; i < path.size(); ++i) {
        float step = distance(path[i].position, path[i - 1].position);
        EXPECT_LE(step, 0.26f) << "at " << i;
        if (step > 0.01f && path[i].direction == path[i - 1].direction) {
            EXPECT_LE(std::fabs(wrapAngle(path[i].heading - path[i - 1].heading)) / step, 1 / kTurn + 1e-3f) << "at " << i;
        }
        EXPECT_TRUE(planner.clear({path[i].position, path[i].heading})) << "at " << i;
    }
}

TEST(Drive, ArcsTurnByTheirCurvatureAndGoBackTheSameWay) {
    Pose start{{0, 0}, 0};
    Pose quarter = drive(start, kTurn * kPi / 2, 1 / kTurn);  // a quarter circle to the right
    EXPECT_NEAR(quarter.position.x, kTurn, 1e-3f);
    EXPECT_NEAR(quarter.position.y, kTurn, 1e-3f);
    EXPECT_NEAR(quarter.heading, kPi / 2, 1e-4f);
    Pose back = drive(quarter, -kTurn * kPi / 2, 1 / kTurn);
    EXPECT_NEAR(back.position.x, 0, 1e-3f);
    EXPECT_NEAR(back.position.y, 0, 1e-3f);
    EXPECT_NEAR(back.heading, 0, 1e-4f);
}

TEST(RoutePlanner, DrivesStraightToAGoalAhead) {
    GroundMap map = openGround();
    RoutePlanner planner(map, testVehicle());
    std::string why;
    auto path = planner.plan({{0, 0}, 0}, area({0, 20}, 2), why);
    ASSERT_TRUE(path) << why;
    expectDrivable(*path, planner);
    EXPECT_TRUE(area({0, 20}, 2).reached({path->back().position, path->back().heading}));
    for (const PathPoint& p : *path) EXPECT_EQ(p.direction, 1);
    EXPECT_LT(path->size() * 0.25f, 22.0f);  // no detour
}

TEST(RoutePlanner, GoesAroundAWall) {
    GroundMap map = openGround();
    VehicleShape shape = testVehicle();
    map.block(box({-15, 9}, {15, 11}), shape.radius);
    RoutePlanner planner(map, shape);
    std::string why;
    auto path = planner.plan({{0, 0}, 0}, area({0, 20}, 2), why);
    ASSERT_TRUE(path) << why;
    expectDrivable(*path, planner);
    float widest = 0;
    for (const PathPoint& p : *path) widest = std::max(widest, std::fabs(p.position.x));
    EXPECT_GT(widest, 15);  // round one end of it
}

TEST(RoutePlanner, TurnsRoundForAGoalBehindAndFacingBack) {
    GroundMap map = openGround();
    RoutePlanner planner(map, testVehicle());
    std::string why;
    // A lane that runs back the way the vehicle came, beside it: a headland turn.
    PlanGoal lane{{{4, 0}, {0.4f, 2}, kPi}, kPi, 0.15f};
    auto path = planner.plan({{0, 0}, 0}, lane, why);
    ASSERT_TRUE(path) << why;
    expectDrivable(*path, planner);
    EXPECT_TRUE(lane.reached({path->back().position, path->back().heading}));
}

TEST(RoutePlanner, SaysWhyWhenThereIsNoWay) {
    VehicleShape shape = testVehicle();
    struct Case {
        const char* what;
        std::vector<Obstacle> walls;
        Pose start;
        const char* why;
    };
    const Case cases[] = {
        // The goal walled in all round: no way at all.
        {"walled goal",
         {box({-6, 14}, {6, 15}), box({-6, 25}, {6, 26}), box({-6, 14}, {-5, 26}), box({5, 14}, {6, 26})},
         {{0, 0}, 0},
         "no way there"},
        // Standing inside a wall.
        {"start in a wall", {box({-3, -3}, {3, 3})}, {{0, 0}, 0}, "cannot move"},
    };
    for (const Case& c : cases) {
        GroundMap map = openGround();
        for (const Obstacle& o : c.walls) map.block(o, shape.radius);
        RoutePlanner planner(map, shape);
        std::string why;
        EXPECT_FALSE(planner.plan(c.start, area({0, 20}, 2), why)) << c.what;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    }
}

TEST(GroundMap, BlocksWithinTheClearanceOfAnOutline) {
    GroundMap map({0, 0}, {20, 20}, 0.5f);
    map.block(box({8, 8}, {12, 12}), 1);
    map.block({{{3, 15}}, 1}, 0.5f);  // a post of radius 1
    EXPECT_FALSE(map.free({10, 10}));
    EXPECT_FALSE(map.free({12.7f, 10}));
    EXPECT_TRUE(map.free({13.4f, 10}));
    EXPECT_FALSE(map.free({3, 16.3f}));
    EXPECT_TRUE(map.free({3, 16.8f}));
    EXPECT_FALSE(map.free({-1, 5}));  // off the map
}

}  // namespace
}  // namespace tillmark::autopilot
