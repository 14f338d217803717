#pragma once
// Routes a car-like vehicle can drive: a search over poses (position and
// heading) whose moves are short arcs no tighter than the vehicle's turning
// circle, forwards or backwards, kept clear of the map's blocked cells. The
// remaining distance around the obstacles, measured once from the goal, guides
// the search. The result is the vehicle centre's path, every few centimetres.
#include <optional>
#include <string>
#include <vector>

#include "autopilot/geometry.hpp"
#include "autopilot/ground_map.hpp"

namespace tillmark::autopilot {

// The vehicle as the planner sees it: circles along its heading that together
// cover its body (the map is widened by their radius), and its turning circle.
struct VehicleShape {
    std::vector<float> circles{0};  // offsets from the centre along the heading, metres
    float radius = 1;
    float turnRadius = 5;
};

struct PlanOptions {
    float step = 1.5f;          // arc length of one move, metres
    float reverseCost = 2.0f;   // backwards costs this many times the distance
    float switchCost = 6.0f;    // metres a change between forwards and backwards costs
    int maxExpansions = 300000;
};

class RoutePlanner {
public:
    RoutePlanner(const GroundMap& map, VehicleShape shape, PlanOptions options = {});

    // Nothing, with the reason in `why`, when no route exists or none was found.
    std::optional<Path> plan(const Pose& start, const PlanGoal& goal, std::string& why) const;
    // No route to the goal costs less: the straight distance, or the arc it
    // takes to turn to the goal's heading.
    float lowerBound(const Pose& start, const PlanGoal& goal) const;
    // The whole body is on free ground at this pose.
    bool clear(const Pose& p) const;

private:
    struct Heuristic;
    float turning(const Pose& p, const PlanGoal& goal) const;
    const GroundMap& map_;
    VehicleShape shape_;
    PlanOptions options_;
};

// What driving a path costs, as the planner counts it: metres, backwards
// dearer, each change between forwards and backwards extra.
float pathCost(const Path& path, const PlanOptions& options = {});

// Moves a pose along an arc of `length` metres (negative: backwards) with the
// steering curvature `curvature` (1/radius, positive right).
Pose drive(const Pose& from, float length, float curvature);

}  // namespace tillmark::autopilot
