#pragma once
// Moves its object along a display path: a smooth curve through control
// points (in the parent's space), at a constant speed along the curve, forward
// towards the last point or backward towards the first, stopping at either
// end. The object faces along the path's forward direction, so going backward
// it reverses. Moved once a frame before the scripts' update.
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/run_list.hpp"

namespace tillmark {

class PathFollower : public Component, public RunListed<PathFollower> {
public:
    std::vector<Vec3> points;  // at least two for a path
    float speed = 5;           // metres per second along the curve
    bool forward = true;       // towards the last point
    bool faceAlong = true;     // turn the object to the path's direction
    float distance = 0;        // metres from the first point

    // The only thing the garage changes.
    void setForward(bool on) { forward = on; }
    float length();
    bool atEnd();  // at the end it is moving towards
    // Point and forward direction at `d` metres along the curve (clamped).
    Vec3 pointAt(float d);
    Vec3 directionAt(float d);
    // Moves on by dt seconds and poses the object.
    void advance(double dt);

    void awake() override { pose(); }
    void onEnable() override { joinRunList(gameObject().engine()); }
    void onDisable() override { leaveRunList(); }
    static void describe(ClassBuilder<PathFollower>& c);

private:
    void build();
    void pose();
    Vec3 curve(std::size_t segment, float t) const;
    std::vector<Vec3> built_;      // the points the table was made from
    std::vector<float> arc_;       // arc length at each sample
    std::vector<Vec3> samples_;
};

}  // namespace tillmark
