#pragma once
// Drives a path as a player does with two pedals and a wheel: steers for a
// point a little way ahead on it (pure pursuit, forwards or backwards), keeps
// to a speed by pressing and letting go of the pedals, slows for tight bends,
// and stops where the path turns from forwards to backwards or ends.
#include <cstddef>
#include <vector>

#include "autopilot/geometry.hpp"
#include "autopilot/hands.hpp"

namespace tillmark::autopilot {

struct FollowOptions {
    float cruise = 9;       // m/s on open road
    float bend = 2.5f;      // m/s, the least the bends ask for
    float endSpeed = 0;     // m/s at the path's end (0: stop there)
    float slowing = 2.0f;   // m/s² the speed plan counts on to slow down
    float sideways = 2.0f;  // m/s² of cornering the speed plan allows
};

struct DriveCommand {
    Pedal pedal = Pedal::None;
    float steer = 0;   // front-wheel angle wanted, radians, positive right
    float speed = 0;   // the speed aimed for, m/s
    bool done = false;  // the path's end has been reached
};

class PathFollower {
public:
    // `limits` gives a speed limit for each point (empty: none).
    PathFollower(Path path, float wheelbase, FollowOptions options, std::vector<float> limits = {});

    // `reach`: the sharpest front-wheel angle the wheel gives at this speed, radians.
    DriveCommand step(const Pose& pose, float speed, float reach);
    bool done() const { return done_; }
    // How far the vehicle is from the path, metres.
    float offPath(const Pose& pose) const;
    // The index of the path's point nearest the vehicle, growing as it drives on.
    std::size_t progress() const { return nearest_; }
    // The direction driven now: 1 forwards, -1 backwards.
    int direction() const { return path_.empty() ? 1 : path_[segments_[segment_].first].direction; }

private:
    float toSegmentEnd() const;
    float limitAhead(float reach) const;
    Pedal pedalFor(int direction, float target, float speed) const;

    Path path_;
    float wheelbase_;
    FollowOptions options_;
    std::vector<float> limits_;
    std::vector<float> along_;  // arc length at each point
    std::vector<float> bendSpeed_;  // what the bend around each point allows, m/s
    std::vector<std::pair<std::size_t, std::size_t>> segments_;  // [first, last] of one direction
    std::size_t segment_ = 0;
    std::size_t nearest_ = 0;
    bool done_ = false;
};

}  // namespace tillmark::autopilot
