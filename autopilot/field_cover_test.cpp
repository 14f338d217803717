#include "autopilot/field_cover.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tillmark::autopilot {
namespace {

// A field of columns x rows cells, `spacing` apart, its long side (the rows)
// along `heading`, from `origin`.
std::vector<Vec2> field(int columns, int rows, float spacing, float heading, Vec2 origin) {
    std::vector<Vec2> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.push_back(origin + rightOf(heading) * (static_cast<float>(c) * spacing) +
                            headingVector(heading) * (static_cast<float>(r) * spacing));
    return cells;
}

TEST(MeasureField, FindsTheLongSideAndTheSpacing) {
    for (float heading : {0.0f, 0.7f, -1.2f, kPi / 2}) {
        FieldShape f = measureField(field(10, 22, 3, heading, {50, 90}));
        EXPECT_NEAR(std::sin(f.along - heading), 0, 1e-3f) << heading;  // either way along it
        EXPECT_NEAR(f.spacing, 3, 1e-3f) << heading;
    }
}

TEST(LanePasses, AsFewLanesAsReachEveryCell) {
    struct Case {
        float spacing, reach, heading;
        std::size_t lanes;  // the least that reach every cell
    };
    const Case cases[] = {
        {3, 2.4f, 0, 5},       // the tool's reach takes two columns a lane
        {3, 1.0f, 0, 10},      // one column a lane
        {0.6f, 3.75f, 0, 1},   // a tool wider than the field: one lane
        {3, 2.4f, 0.6f, 5},    // a field turned on the map
        {3, 4.6f, -2.0f, 4},   // three columns a lane, the last lane one column
    };
    for (const Case& c : cases) {
        std::vector<Vec2> cells = field(10, 22, c.spacing, c.heading, {-20, 40});
        FieldShape f = measureField(cells);
        CoverOptions o;
        o.along = f.along;
        o.spacing = f.spacing;
        o.reach = c.reach;
        o.ahead = 2.5f;
        std::vector<Pass> passes = lanePasses(cells, o);
        ASSERT_EQ(passes.size(), 2 * c.lanes) << c.spacing << " " << c.reach;  // each lane both ways
        for (Vec2 cell : cells) {
            bool reached = false;
            for (const Pass& p : passes)
                reached = reached || std::fabs(dot(cell - p.start, rightOf(p.heading))) <= c.reach - o.margin + 1e-3f;
            EXPECT_TRUE(reached) << "a cell out of every lane's reach, case " << c.spacing << " " << c.reach;
        }
    }
}

TEST(LanePasses, TheToolSweepsFromBeforeTheFirstCellToPastTheLast) {
    std::vector<Vec2> cells = field(4, 10, 1, 0, {0, 0});  // rows from z 0 to 9
    CoverOptions o;
    o.spacing = 1;
    o.reach = 10;
    for (float ahead : {2.5f, -3.0f}) {  // a tool in front, or towed behind
        o.ahead = ahead;
        std::vector<Pass> passes = lanePasses(cells, o);
        ASSERT_EQ(passes.size(), 2u);
        for (const Pass& p : passes) {
            Vec2 along = headingVector(p.heading);
            float toolFrom = dot(p.start, along) + ahead, toolTo = dot(p.end, along) + ahead;
            // In the pass's own direction: the first cell edge, less the run-in, to the far edge and the run-out.
            float first = std::min(dot(Vec2{0, 0}, along), dot(Vec2{0, 9}, along)) - 0.5f;
            float last = std::max(dot(Vec2{0, 0}, along), dot(Vec2{0, 9}, along)) + 0.5f;
            EXPECT_NEAR(toolFrom, first - o.runIn, 1e-3f) << ahead;
            EXPECT_NEAR(toolTo, last + o.runOut, 1e-3f) << ahead;
            EXPECT_EQ(p.cells, 40);
        }
        const Pass& p = passes.front();
        Pass back = turnedRound(turnedRound(p, o), o);
        EXPECT_NEAR(distance(back.start, p.start), 0, 1e-3f);
        EXPECT_NEAR(distance(back.end, p.end), 0, 1e-3f);
    }
}

}  // namespace
}  // namespace tillmark::autopilot
