#pragma once
// The ground seen from above: points are (x, z) in metres, a heading is the
// yaw in radians (0 faces +z, pi/2 faces +x), and a positive curvature turns
// right, the way yaw grows.
#include <cmath>
#include <optional>
#include <vector>

#include "platform/engine/math.hpp"

namespace tillmark::autopilot {

inline constexpr float kPi = 3.14159265358979f;

inline Vec2 ground(Vec3 p) { return {p.x, p.z}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
inline Vec2 headingVector(float heading) { return {std::sin(heading), std::cos(heading)}; }
// The right-hand side of a heading.
inline Vec2 rightOf(float heading) { return {std::cos(heading), -std::sin(heading)}; }
inline float headingOf(Vec2 direction) { return std::atan2(direction.x, direction.y); }
// An angle brought into -pi..pi.
inline float wrapAngle(float a) {
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    return a - kPi;
}

struct Pose {
    Vec2 position{};
    float heading = 0;
};

// A rectangle on the ground turned by `heading`: a marker volume's floor, or
// where a pass must begin.
struct GroundBox {
    Vec2 center{};
    Vec2 half{};  // across (along the right-hand side) and along the heading
    float heading = 0;

    // The point in the box's own frame: x across, y along.
    Vec2 local(Vec2 p) const {
        Vec2 d = p - center;
        return {dot(d, rightOf(heading)), dot(d, headingVector(heading))};
    }
    bool contains(Vec2 p, float margin = 0) const {
        Vec2 l = local(p);
        return std::fabs(l.x) <= half.x - margin && std::fabs(l.y) <= half.y - margin;
    }
    // The same box less `margin` on every side, never thinner than a fifth of itself.
    GroundBox shrunk(float margin) const {
        GroundBox b = *this;
        b.half = {std::max(half.x - margin, half.x * 0.2f), std::max(half.y - margin, half.y * 0.2f)};
        return b;
    }
};

// Where a plan must end: inside the box, and facing within the tolerance of
// the heading when there is one.
struct PlanGoal {
    GroundBox area;
    std::optional<float> heading;
    float headingTolerance = 0.2f;  // radians

    bool reached(const Pose& p) const {
        if (!area.contains(p.position)) return false;
        return !heading || std::fabs(wrapAngle(p.heading - *heading)) <= headingTolerance;
    }
};

// One point of a path, every few centimetres: where the vehicle's centre goes,
// facing which way, driving forwards (+1) or backwards (-1).
struct PathPoint {
    Vec2 position{};
    float heading = 0;
    int direction = 1;
};
using Path = std::vector<PathPoint>;

}  // namespace tillmark::autopilot
