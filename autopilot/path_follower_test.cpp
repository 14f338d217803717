/*
 * Closes a loop between PathFollower and a simple simulated car: each frame the follower turns the
 * car's pose and speed into a pedal and a steering angle, and the car moves by them. Paths are
 * either built by hand from arcs or planned by RoutePlanner. The tests check that the car reaches
 * the end in time, how far it strayed on the way, and how it stands there.
 */
#include "autopilot/path_follower.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "autopilot/route_planner.hpp"

namespace tillmark::autopilot {
namespace {

constexpr float kWheelbase = 2.5f;
constexpr float kSteerStop = 0.4f;  // radians: a turning circle of about 5.8 m
constexpr float kDt = 1.0f / 60;

// A car on two pedals: the accelerator drives forwards, the brake pedal
// backwards (slowing a car that rolls forwards first), no pedal brakes.
struct Car {
    Pose pose;
    float speed = 0;
    void step(const DriveCommand& c) {
        float push = c.pedal == Pedal::Accelerator ? 3.0f : c.pedal == Pedal::Brake ? -3.0f : 0.0f;
        // Braking works against the motion whichever way the car rolls, and stops at zero so that
        // it never pushes the car the other way.
        if (push == 0)
            speed = speed > 0 ? std::max(0.0f, speed - 4 * kDt) : std::min(0.0f, speed + 4 * kDt);
        else
            speed = std::clamp(speed + push * kDt, -4.0f, 9.0f);
        float steer = std::clamp(c.steer, -kSteerStop, kSteerStop);
        pose = drive(pose, speed * kDt, std::tan(steer) / kWheelbase);
    }
};

// Measures to the path's points, not the lines between them, and to the whole path rather than the
// part being driven.
float distanceTo(const Path& path, Vec2 p) {
    float best = INFINITY;
    for (const PathPoint& q : path) best = std::min(best, distance(q.position, p));
    return best;
}

// Drives the path to its end; false when it takes far too long.
bool driveAlong(const Path& path, Car& car, float& farthest) {
    PathFollower follower(path, kWheelbase, {});
    farthest = 0;
    // At 60 frames a second this allows 120 simulated seconds.
    for (int i = 0; i < 60 * 120; ++i) {
        DriveCommand c = follower.step(car.pose, car.speed, kSteerStop);
        if (c.done) return true;
        car.step(c);
        farthest = std::max(farthest, distanceTo(path, car.pose.position));
    }
    return false;
}

Path arcs(Pose from, std::initializer_list<std::pair<float, float>> moves) {
    Path path{{from.position, from.heading, 1}};
    for (auto [length, curvature] : moves) {
        int direction = length < 0 ? -1 : 1;
        // A point every 0.25 m, so a 12 m move adds 48; a negative length drives backwards.
        for (float s = 0; s < std::fabs(length); s += 0.25f) {
            from = drive(from, 0.25f * static_cast<float>(direction), curvature);
            path.push_back({from.position, from.heading, direction});
        }
    }
    // The first point was made as forwards; left so, a path that starts backwards would begin with
    // a forward segment of one point. This needs at least one move.
    path.front().direction = path[1].direction;
    return path;
}

TEST(PathFollower, KeepsToAPathForwardsAndBackwards) {
    struct Case {
        const char* what;
        Path path;
    };
    const Case cases[] = {
        {"straight on", arcs({{0, 0}, 0}, {{30, 0}})},
        {"a bend right then left", arcs({{0, 0}, 0}, {{10, 0}, {12, 0.12f}, {12, -0.12f}, {8, 0}})},
        {"backwards round a bend", arcs({{0, 0}, 0}, {{-6, 0}, {-10, 0.1f}, {-4, 0}})},
        {"forwards, then backwards the other way", arcs({{0, 0}, 0}, {{12, 0.1f}, {-10, -0.1f}, {8, 0}})},
    };
    for (const Case& c : cases) {
        Car car{{c.path.front().position, c.path.front().heading}};
        float farthest = 0;
        ASSERT_TRUE(driveAlong(c.path, car, farthest)) << c.what;
        EXPECT_LT(farthest, 0.8f) << c.what;
        EXPECT_LT(distance(car.pose.position, c.path.back().position), 1.0f) << c.what;
        // Half a metre from the end the speed plan still allows sqrt(2 * 2 * 0.5), about 1.4 m/s.
        EXPECT_LT(std::fabs(car.speed), 1.5f) << c.what << ": creeps up to the end";
    }
}

TEST(PathFollower, DrivesWhatThePlannerPlansForATurnRound) {
    GroundMap map({-40, -40}, {40, 40}, 0.5f);
    VehicleShape shape;
    shape.circles = {-0.9f, 0.9f};
    shape.radius = 1.2f;
    // About 5.9 m at the stop, planned as 6.5 m, which leaves the follower some steering to
    // correct with.
    shape.turnRadius = kWheelbase / std::tan(kSteerStop) * 1.1f;
    RoutePlanner planner(map, shape);
    PlanGoal lane{{{4, 2}, {0.4f, 2}, kPi}, kPi, 0.15f};
    std::string why;
    auto path = planner.plan({{0, 0}, 0}, lane, why);
    ASSERT_TRUE(path) << why;
    Car car{{{0, 0}, 0}};
    float farthest = 0;
    ASSERT_TRUE(driveAlong(*path, car, farthest));
    EXPECT_LT(farthest, 1.0f);
    // Wrapped, since headings just either side of a half turn can differ by nearly a full one.
    EXPECT_LT(std::fabs(wrapAngle(car.pose.heading - kPi)), 0.3f);
}

}  // namespace
}  // namespace tillmark::autopilot
