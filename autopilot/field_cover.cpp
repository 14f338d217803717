#include "autopilot/field_cover.hpp"

#include <algorithm>
#include <cmath>

namespace tillmark::autopilot {

FieldShape measureField(const std::vector<Vec2>& cells) {
    FieldShape f;
    if (cells.empty()) return f;
    Vec2 mean{};
    for (Vec2 c : cells) mean = mean + c;
    mean = mean * (1.0f / static_cast<float>(cells.size()));
    float xx = 0, xz = 0, zz = 0;
    for (Vec2 c : cells) {
        Vec2 d = c - mean;
        xx += d.x * d.x;
        xz += d.x * d.y;
        zz += d.y * d.y;
    }
    // The main axis of the spread, as an angle from +x.
    float angle = 0.5f * std::atan2(2 * xz, xx - zz);
    f.along = headingOf({std::cos(angle), std::sin(angle)});
    // The typical distance to the nearest neighbour.
    std::vector<float> nearest;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        float best = INFINITY;
        for (std::size_t j = 0; j < cells.size(); ++j)
            if (i != j) best = std::min(best, distance(cells[i], cells[j]));
        if (best < INFINITY) nearest.push_back(best);
    }
    if (!nearest.empty()) {
        std::nth_element(nearest.begin(), nearest.begin() + static_cast<long>(nearest.size() / 2), nearest.end());
        f.spacing = nearest[nearest.size() / 2];
    }
    return f;
}

std::vector<Pass> coverPasses(const std::vector<Vec2>& cells, const ToolReach& tool, Vec2 from,
                              const CoverOptions& o) {
    if (cells.empty() || tool.width <= 0) return {};
    FieldShape field = measureField(cells);
    const Vec2 u = headingVector(field.along), v = rightOf(field.along);
    const float h = field.spacing / 2, w = tool.width;
    float vmin = INFINITY, vmax = -INFINITY;
    for (Vec2 c : cells) {
        vmin = std::min(vmin, dot(c, v));
        vmax = std::max(vmax, dot(c, v));
    }
    const float width = vmax - vmin + 2 * h;
    int lanes = width <= w ? 1 : static_cast<int>(std::ceil((width - w) / (w * (1 - o.overlap)))) + 1;
    std::vector<Pass> passes;
    for (int i = 0; i < lanes; ++i) {
        float across = lanes == 1 ? (vmin + vmax) / 2
                                  : vmin - h + w / 2 + static_cast<float>(i) * (width - w) / static_cast<float>(lanes - 1);
        float a = INFINITY, b = -INFINITY;
        int count = 0;
        for (Vec2 c : cells) {
            if (std::fabs(dot(c, v) - across) > w / 2) continue;
            a = std::min(a, dot(c, u));
            b = std::max(b, dot(c, u));
            ++count;
        }
        if (count == 0) continue;
        auto at = [&](float along) { return u * along + v * across; };
        // Driven along the long side; the direction is settled below.
        passes.push_back({at(a - h - tool.ahead - o.runIn), at(b + h - tool.ahead + o.runOut), field.along, count});
    }
    if (passes.empty()) return passes;
    // Turned round: the tool leads the other way, so the lane's ends move with it.
    auto reversed = [&](const Pass& p) {
        float first = dot(p.start, u) + tool.ahead + o.runIn, last = dot(p.end, u) + tool.ahead - o.runOut;
        float across = dot(p.start, v);
        return Pass{u * (last + tool.ahead + o.runIn) + v * across, u * (first + tool.ahead - o.runOut) + v * across,
                    wrapAngle(field.along + kPi), p.cells};
    };
    auto nearestEnd = [&](const Pass& p) { return std::min(distance(from, p.start), distance(from, reversed(p).start)); };
    if (nearestEnd(passes.back()) < nearestEnd(passes.front())) std::reverse(passes.begin(), passes.end());
    bool turned = distance(from, reversed(passes.front()).start) < distance(from, passes.front().start);
    for (Pass& p : passes) {
        if (turned) p = reversed(p);
        turned = !turned;
    }
    return passes;
}

}  // namespace tillmark::autopilot
