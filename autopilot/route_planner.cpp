/*
 * Finds a drivable route by best-first search over poses. plan() refuses a blocked start, floods a
 * coarse grid outwards from the goal for the remaining distances, then expands nodes by cost so
 * far plus weighted estimate, trying short arcs both ways from each. Nodes sit in one growing
 * vector and name their parent by index, so the route is read back from the goal and driven again
 * with the drive() steps the search checked.
 */
#include "autopilot/route_planner.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <unordered_map>

namespace tillmark::autopilot {

namespace {

constexpr float kSample = 0.25f;     // metres between the path's points and the collision checks
constexpr float kBin = 1.0f;         // metres a side of the search's position bins
constexpr int kHeadingBins = 72;     // 5 degrees each
// Above 1 the search leans towards the goal and tends to expand fewer nodes, but its route may
// cost more than the cheapest.
constexpr float kHeuristicWeight = 1.2f;
constexpr float kSteers[] = {-1, -0.5f, 0, 0.5f, 1};
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Node {
    Pose pose;
    float g = 0;
    int parent = -1;
    int direction = 1;  // of the move that led here
    float steer = 0;    // -1..1 of the turning circle, of that move
    float length = 0;   // of that move; shorter when it ended in the goal
};

// Poses that share a key compete in plan(). Adding 1 << 20 lifts bins at negative coordinates
// above zero; the driving direction is part of the key because changing it costs extra.
std::uint64_t binOf(const Pose& p, int direction) {
    auto ix = static_cast<std::int64_t>(std::floor(p.position.x / kBin));
    auto iz = static_cast<std::int64_t>(std::floor(p.position.y / kBin));
    // Heading 0 gives 0.5 x 72 = bin 36; exactly kPi would give 72, which the remainder folds onto
    // bin 0.
    int ih = static_cast<int>(std::floor((wrapAngle(p.heading) + kPi) / (2 * kPi) * kHeadingBins)) % kHeadingBins;
    return (static_cast<std::uint64_t>(ix + (1 << 20)) << 28) ^ (static_cast<std::uint64_t>(iz + (1 << 20)) << 8) ^
           (static_cast<std::uint64_t>(ih) << 1) ^ (direction > 0 ? 1u : 0u);
}

}  // namespace

Pose drive(const Pose& from, float length, float curvature) {
    // A negative length makes the turn negative too, so backing up with the same curvature
    // retraces the arc. A quarter circle of radius 6 is 9.42 m long; its chord is 8.49 m at 45
    // degrees, which lands 6 m along each axis.
    float turn = curvature * length;
    // The chord of the arc: length x sin(turn / 2) / (turn / 2), along the mean heading.
    float chord = std::fabs(turn) < 1e-4f ? length : length * std::sin(turn / 2) / (turn / 2);
    return {from.position + headingVector(from.heading + turn / 2) * chord, wrapAngle(from.heading + turn)};
}

// With the default options, 10 m forwards and then 3 m back cost 10 + 3 x 2 + 6 = 22. The steering
// penalties plan() adds to its own costs are left out.
float pathCost(const Path& path, const PlanOptions& o) {
    float cost = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        float d = distance(path[i].position, path[i - 1].position);
        cost += path[i].direction < 0 ? d * o.reverseCost : d;
        if (path[i].direction != path[i - 1].direction) cost += o.switchCost;
    }
    return cost;
}

// Distance to the goal around the obstacles, on a grid of its own, from the goal outwards.
struct RoutePlanner::Heuristic {
    Vec2 min;
    float cell;
    int columns, rows;
    std::vector<float> distance;

    // Dijkstra's algorithm from the goal's cells. Only cell centres are tested, so the distances
    // are a guide and each pose must still pass clear().
    Heuristic(const GroundMap& map, const GroundBox& goal) : min(map.min()), cell(2 * map.cellSize()) {
        columns = std::max(1, (map.columns() + 1) / 2);
        rows = std::max(1, (map.rows() + 1) / 2);
        distance.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), kInf);
        using Item = std::pair<float, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        auto seed = [&](int c, int r) {
            int i = r * columns + c;
            if (distance[static_cast<std::size_t>(i)] == 0) return;
            distance[static_cast<std::size_t>(i)] = 0;
            open.push({0, i});
        };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (goal.contains(center(c, r)) && map.free(center(c, r))) seed(c, r);
        // A small goal may hold no cell centre, so the cell around its own centre is seeded, free
        // or not. If that lies off the grid, nothing is seeded and plan() finds no way.
        if (open.empty()) {
            auto [c, r] = cellOf(goal.center);
            if (c >= 0) seed(c, r);
        }
        const int dc[] = {1, -1, 0, 0, 1, 1, -1, -1};
        const int dr[] = {0, 0, 1, -1, 1, -1, 1, -1};
        while (!open.empty()) {
            auto [d, i] = open.top();
            open.pop();
            // A cell is pushed again when a shorter way to it turns up; its older, longer entry is
            // skipped here.
            if (d > distance[static_cast<std::size_t>(i)]) continue;
            int c = i % columns, r = i / columns;
            for (int k = 0; k < 8; ++k) {
                int nc = c + dc[k], nr = r + dr[k];
                if (nc < 0 || nr < 0 || nc >= columns || nr >= rows || !map.free(center(nc, nr))) continue;
                float nd = d + cell * (k < 4 ? 1.0f : 1.41421356f);
                int ni = nr * columns + nc;
                if (nd < distance[static_cast<std::size_t>(ni)]) {
                    distance[static_cast<std::size_t>(ni)] = nd;
                    open.push({nd, ni});
                }
            }
        }
    }

    Vec2 center(int c, int r) const {
        return {min.x + (static_cast<float>(c) + 0.5f) * cell, min.y + (static_cast<float>(r) + 0.5f) * cell};
    }
    std::pair<int, int> cellOf(Vec2 p) const {
        int c = static_cast<int>(std::floor((p.x - min.x) / cell));
        int r = static_cast<int>(std::floor((p.y - min.y) / cell));
        if (c < 0 || r < 0 || c >= columns || r >= rows) return {-1, -1};
        return {c, r};
    }
    float at(Vec2 p) const {
        auto [c, r] = cellOf(p);
        return c < 0 ? kInf : distance[static_cast<std::size_t>(r * columns + c)];
    }
};

// The map is kept by reference and must outlive the planner.
RoutePlanner::RoutePlanner(const GroundMap& map, VehicleShape shape, PlanOptions options)
    : map_(map), shape_(std::move(shape)), options_(options) {}

float RoutePlanner::turning(const Pose& p, const PlanGoal& goal) const {
    // Turning to the goal's heading takes at least an arc of the turning circle.
    if (!goal.heading) return 0;
    // A half turn with radius 6 and tolerance 0.15 gives 6 x (3.14 - 0.15), about 17.9 m; within
    // the tolerance it is 0.
    return shape_.turnRadius * std::max(0.0f, std::fabs(wrapAngle(p.heading - *goal.heading)) - goal.headingTolerance);
}

// Ignores obstacles. It takes the larger bound, not the sum, because the vehicle can turn while it
// covers the distance.
float RoutePlanner::lowerBound(const Pose& start, const PlanGoal& goal) const {
    Vec2 l = goal.area.local(start.position);
    float dx = std::max(0.0f, std::fabs(l.x) - goal.area.half.x), dy = std::max(0.0f, std::fabs(l.y) - goal.area.half.y);
    return std::max(std::sqrt(dx * dx + dy * dy), turning(start, goal));
}

// Tests only the circles' centres, so the map must already have been blocked with the shape's
// radius as clearance.
bool RoutePlanner::clear(const Pose& p) const {
    for (float offset : shape_.circles)
        if (!map_.free(p.position + headingVector(p.heading) * offset)) return false;
    return true;
}

std::optional<Path> RoutePlanner::plan(const Pose& start, const PlanGoal& goal, std::string& why) const {
    if (!clear(start)) {
        why = "the vehicle stands where it cannot move";
        return std::nullopt;
    }
    Heuristic h(map_, goal.area);
    if (h.at(start.position) == kInf) {
        why = "no way there around the obstacles";
        return std::nullopt;
    }
    const float kappa = 1.0f / shape_.turnRadius;
    auto estimate = [&](const Pose& p) { return std::max(h.at(p.position), turning(p, goal)); };
    std::vector<Node> nodes;
    nodes.push_back({start, 0, -1, 1, 0, 0});
    std::unordered_map<std::uint64_t, float> best;
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    open.push({kHeuristicWeight * estimate(start), 0});
    // A start already in the goal skips the search and gives a path of one point.
    int found = goal.reached(start) ? 0 : -1;
    for (int expansions = 0; found < 0 && !open.empty() && expansions < options_.maxExpansions; ++expansions) {
        int index = open.top().second;
        open.pop();
        // A copy, because push_back below may move the vector's storage and leave a reference
        // dangling.
        const Node node = nodes[static_cast<std::size_t>(index)];
        for (int direction : {1, -1}) {
            for (float steer : kSteers) {
                // Walk the move in short samples: each must be clear, and the goal may come on the way.
                Pose p = node.pose;
                float walked = 0;
                bool blocked = false, arrived = false;
                while (walked < options_.step - 1e-4f) {
                    float ds = std::min(kSample, options_.step - walked);
                    p = drive(p, ds * static_cast<float>(direction), steer * kappa);
                    walked += ds;
                    if (!clear(p)) {
                        blocked = true;
                        break;
                    }
                    if (goal.reached(p)) {
                        arrived = true;
                        break;
                    }
                }
                if (blocked) continue;
                // Steering costs a little extra, so straight, steady driving wins among similar
                // routes. A 1.5 m forward move at full lock after a straight one costs 1.5 + 0.3 +
                // 0.5 = 2.3.
                float g = node.g + walked * (direction < 0 ? options_.reverseCost : 1.0f) +
                          0.2f * walked * std::fabs(steer) + 0.5f * std::fabs(steer - node.steer);
                // The start node's direction is a placeholder, so the first move pays no switch
                // either way.
                if (node.parent >= 0 && direction != node.direction) g += options_.switchCost;
                float rest = estimate(p);
                if (rest == kInf) continue;
                std::uint64_t bin = binOf(p, direction);
                // An arriving move is kept even when its bin was reached more cheaply, since that
                // earlier pose may lie outside the goal.
                if (auto it = best.find(bin); !arrived && it != best.end() && it->second <= g) continue;
                best[bin] = g;
                nodes.push_back({p, g, index, direction, steer, walked});
                int child = static_cast<int>(nodes.size() - 1);
                // The first arrival ends the search, without waiting for cheaper ones that may
                // still be queued.
                if (arrived) {
                    found = child;
                    break;
                }
                open.push({g + kHeuristicWeight * rest, child});
            }
            if (found >= 0) break;
        }
    }
    if (found < 0) {
        why = open.empty() ? "no route a vehicle of this turning circle can drive" : "the search for a route gave up";
        return std::nullopt;
    }
    // Back from the goal, then each move again in samples, from the start.
    std::vector<int> chain;
    for (int i = found; i > 0; i = nodes[static_cast<std::size_t>(i)].parent) chain.push_back(i);
    std::reverse(chain.begin(), chain.end());
    Path path;
    // The start takes the first move's direction, so that pathCost() sees no switch there.
    int firstDirection = chain.empty() ? 1 : nodes[static_cast<std::size_t>(chain.front())].direction;
    path.push_back({start.position, start.heading, firstDirection});
    for (int i : chain) {
        const Node& n = nodes[static_cast<std::size_t>(i)];
        // Starting from the parent's stored pose with the same sample lengths repeats the poses
        // that passed clear() in the search.
        Pose p = nodes[static_cast<std::size_t>(n.parent)].pose;
        float curvature = n.steer * kappa;
        for (float walked = 0; walked < n.length - 1e-4f;) {
            float ds = std::min(kSample, n.length - walked);
            p = drive(p, ds * static_cast<float>(n.direction), curvature);
            walked += ds;
            path.push_back({p.position, p.heading, n.direction});
        }
    }
    return path;
}

}  // namespace tillmark::autopilot
