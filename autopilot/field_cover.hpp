#pragma once
// Passes that sweep a field's standing cells with a tool of a given width:
// straight lanes along the field's long side, as few as reach every cell (a
// cell counts once the tool touches its volume), in alternating directions. Where the turning circle is wider
// than the lanes, the lanes are taken out of order, each far enough from the
// last for a plain U-turn at the headland (the route planner drives it).
#include <vector>

#include "autopilot/geometry.hpp"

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
    float along = 0;        // heading of the field's long side, the lanes' direction
    float spacing = 1;      // between the field's cells, metres
    float reach = 1;        // metres across from a lane at which the tool still works a cell
    float ahead = 0;        // metres the tool's middle is ahead of the vehicle's centre
    float margin = 0.3f;    // metres of the reach kept for straying off the lane
    float runIn = 3;        // metres straight before the tool meets the first cell
    float runOut = 1;       // metres on once the tool has passed the last one
};

// The field's long side and the cells' spacing, measured from the cells.
struct FieldShape {
    float along = 0;    // heading of the long side
    float spacing = 1;  // between neighbouring cells
};
FieldShape measureField(const std::vector<Vec2>& cells);

// As few lanes as reach every standing cell, each both ways round.
std::vector<Pass> lanePasses(const std::vector<Vec2>& cells, const CoverOptions& options);
// The same lane driven the other way.
Pass turnedRound(const Pass& p, const CoverOptions& options);

}  // namespace tillmark::autopilot
