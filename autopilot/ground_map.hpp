#pragma once
// Where the vehicle's centre may go: the ground in square cells, blocked
// wherever solid scenery stands within `clearance` of a cell. Outside the map
// nothing is free.
#include <vector>

#include "autopilot/geometry.hpp"

namespace tillmark::autopilot {

// The outline of a solid thing seen from above: a convex polygon, or a circle
// when it has a single point and a radius.
struct Obstacle {
    std::vector<Vec2> outline;
    float radius = 0;
};

class GroundMap {
public:
    GroundMap(Vec2 min, Vec2 max, float cellSize);

    void block(const Obstacle& o, float clearance);
    bool free(Vec2 p) const;
    bool inside(Vec2 p) const;

    float cellSize() const { return cell_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    Vec2 min() const { return min_; }
    Vec2 cellCenter(int column, int row) const {
        return {min_.x + (static_cast<float>(column) + 0.5f) * cell_, min_.y + (static_cast<float>(row) + 0.5f) * cell_};
    }

private:
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    }

    Vec2 min_;
    float cell_;
    int columns_, rows_;
    std::vector<bool> blocked_;
};

// The distance from any point of a convex polygon's outline or inside (0 inside).
float distanceToOutline(const std::vector<Vec2>& outline, Vec2 p);
// The convex hull of points, counter-clockwise seen from above with x right and z up.
std::vector<Vec2> convexHull(std::vector<Vec2> points);

}  // namespace tillmark::autopilot
