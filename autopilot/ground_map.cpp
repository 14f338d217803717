/*
 * Keeps a grid of blocked flags and answers whether a point stands on an unblocked cell. The
 * constructor starts with nothing blocked, block() marks cells for one obstacle at a time, and
 * free() only reads the marks. Marks add up and are not taken back, so obstacles may come in any
 * order.
 */
#include "autopilot/ground_map.hpp"

#include <algorithm>
#include <cmath>

namespace tillmark::autopilot {

namespace {

// Twice the signed area of the triangle o, a, b: positive where b lies left of the way from o to
// a, with x right and y up.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float distanceToSegment(Vec2 a, Vec2 b, Vec2 p) {
    Vec2 ab = b - a;
    float len2 = dot(ab, ab);
    // A segment of no length would divide by zero, so its start stands for it.
    float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return distance(a + ab * t, p);
}

}  // namespace

std::vector<Vec2> convexHull(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return pts;
    std::vector<Vec2> hull(2 * pts.size());
    std::size_t k = 0;
    for (Vec2 p : pts) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // Back over the points for the other chain; `lower` keeps the popping from eating into the
    // first one. Points in a straight line go too: (0,0), (1,0), (2,0) leave only the two ends.
    for (std::size_t i = pts.size() - 1, lower = k + 1; i > 0; --i) {
        Vec2 p = pts[i - 1];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    hull.resize(k - 1);
    return hull;
}

float distanceToOutline(const std::vector<Vec2>& outline, Vec2 p) {
    if (outline.empty()) return INFINITY;
    if (outline.size() == 1) return distance(outline[0], p);
    bool inside = outline.size() >= 3;
    float best = INFINITY;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        // A point right of an edge is outside, which holds only for a counter-clockwise outline,
        // as convexHull() gives.
        if (cross(a, b, p) < 0) inside = false;
        best = std::min(best, distanceToSegment(a, b, p));
    }
    return inside ? 0.0f : best;
}

// Part cells round up, so the grid may reach past max: 10.2 m in cells of 0.5 m makes 21 columns.
GroundMap::GroundMap(Vec2 min, Vec2 max, float cellSize)
    : min_(min),
      cell_(cellSize),
      columns_(std::max(1, static_cast<int>(std::ceil((max.x - min.x) / cellSize)))),
      rows_(std::max(1, static_cast<int>(std::ceil((max.y - min.y) / cellSize)))),
      blocked_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), false) {}

void GroundMap::block(const Obstacle& o, float clearance) {
    if (o.outline.empty()) return;
    float reach = o.radius + clearance;
    Vec2 lo = o.outline[0], hi = o.outline[0];
    for (Vec2 p : o.outline) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    int c0 = std::max(0, static_cast<int>(std::floor((lo.x - reach - min_.x) / cell_)));
    int c1 = std::min(columns_ - 1, static_cast<int>(std::floor((hi.x + reach - min_.x) / cell_)));
    int r0 = std::max(0, static_cast<int>(std::floor((lo.y - reach - min_.y) / cell_)));
    int r1 = std::min(rows_ - 1, static_cast<int>(std::floor((hi.y + reach - min_.y) / cell_)));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (distanceToOutline(o.outline, cellCenter(c, r)) <= reach) blocked_[index(c, r)] = true;
}

bool GroundMap::inside(Vec2 p) const {
    return p.x >= min_.x && p.y >= min_.y && p.x < min_.x + static_cast<float>(columns_) * cell_ &&
           p.y < min_.y + static_cast<float>(rows_) * cell_;
}

bool GroundMap::free(Vec2 p) const {
    if (!inside(p)) return false;
    // inside() has ruled out negative offsets, so the cast rounds down.
    int c = static_cast<int>((p.x - min_.x) / cell_);
    int r = static_cast<int>((p.y - min_.y) / cell_);
    return !blocked_[index(std::min(c, columns_ - 1), std::min(r, rows_ - 1))];
}

}  // namespace tillmark::autopilot
