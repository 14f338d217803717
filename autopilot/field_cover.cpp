/*
 * Measures a field from its standing cells and lays straight lanes over it. The heading and
 * spacing that measureField finds fit CoverOptions; lanePasses then groups the cells by their
 * offset across that heading and gives each group one lane, as a pass followed by its turnedRound
 * twin.
 */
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
        // A lone cell has no neighbour, so the default spacing of 1 stays.
        if (best < INFINITY) nearest.push_back(best);
    }
    if (!nearest.empty()) {
        std::nth_element(nearest.begin(), nearest.begin() + static_cast<long>(nearest.size() / 2), nearest.end());
        f.spacing = nearest[nearest.size() / 2];
    }
    return f;
}

std::vector<Pass> lanePasses(const std::vector<Vec2>& cells, const CoverOptions& o) {
    const Vec2 u = headingVector(o.along), v = rightOf(o.along);
    const float h = o.spacing / 2;
    // The floor keeps the reach positive; below zero the inner loop would take no cell and the
    // outer one would never move on.
    const float reach = std::max(o.reach - o.margin, 0.1f);
    std::vector<float> across;
    for (Vec2 c : cells) across.push_back(dot(c, v));
    std::sort(across.begin(), across.end());
    std::vector<Pass> out;
    for (std::size_t i = 0; i < across.size();) {
        // The fewest lanes: each takes every cell from the first one not yet reached.
        std::size_t j = i;
        while (j < across.size() && across[j] <= across[i] + 2 * reach) ++j;
        // With columns 3 apart and a reach of 2.1, offsets 0 and 3 share a lane at 1.5, and 6
        // starts the next.
        float lane = (across[i] + across[j - 1]) / 2;
        i = j;
        float a = INFINITY, b = -INFINITY;
        int count = 0;
        for (Vec2 c : cells) {
            if (std::fabs(dot(c, v) - lane) > reach) continue;
            a = std::min(a, dot(c, u));
            b = std::max(b, dot(c, u));
            ++count;
        }
        auto at = [&](float along) { return u * along + v * lane; };
        // Cells from 0 to 9, spacing 1, ahead 2.5, runIn 3 and runOut 1 give a start of -6 and an
        // end of 8, so the tool sweeps from -3.5 to 10.5.
        Pass up{at(a - h - o.ahead - o.runIn), at(b + h - o.ahead + o.runOut), o.along, count};
        out.push_back(up);
        out.push_back(turnedRound(up, o));
    }
    return out;
}

Pass turnedRound(const Pass& p, const CoverOptions& o) {
    // The tool leads the other way, so the lane's ends move on with it.
    Vec2 shift = headingVector(p.heading) * (2 * o.ahead + o.runIn - o.runOut);
    return {p.end + shift, p.start + shift, wrapAngle(p.heading + kPi), p.cells};
}

}  // namespace tillmark::autopilot
