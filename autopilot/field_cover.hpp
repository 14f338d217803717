#pragma once
// Passes that sweep a field's standing cells with a tool of a given width:
// straight lanes along the field's long side, side by side across it with a
// little overlap, in alternating directions (the turns between them are the
// route planner's, sized to the turning circle).
#include <vector>

#include "autopilot/geometry.hpp"
#include "autopilot/scene_reader.hpp"

namespace tillmark::autopilot {

// The vehicle's centre drives from `start` to `end`; the tool ahead of it
// sweeps the lane's cells.
struct Pass {
    Vec2 start{};
    Vec2 end{};
    float heading = 0;
    int cells = 0;
};

struct CoverOptions {
    float overlap = 0.15f;  // of the tool's width, shared by neighbouring lanes
    float runIn = 3;        // metres straight before the tool meets the first cell
    float runOut = 1;       // metres on once the tool has passed the last one
};

// The field's long side and the cells' spacing, measured from the cells.
struct FieldShape {
    float along = 0;   // heading of the long side
    float spacing = 1;  // between neighbouring cells
};
FieldShape measureField(const std::vector<Vec2>& cells);

// Nothing when there are no cells or no tool. The first pass starts at the end
// of the field nearer `from`.
std::vector<Pass> coverPasses(const std::vector<Vec2>& cells, const ToolReach& tool, Vec2 from,
                              const CoverOptions& options = {});

}  // namespace tillmark::autopilot
