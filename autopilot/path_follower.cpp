#include "autopilot/path_follower.hpp"

#include <algorithm>
#include <cmath>

namespace tillmark::autopilot {

namespace {
constexpr float kArrive = 0.5f;     // metres from a segment's end that count as there
constexpr float kCreep = 0.8f;      // m/s: the least speed while there is still a way to go
constexpr float kStill = 0.6f;      // m/s: slow enough to change from forwards to backwards
constexpr std::size_t kSearch = 60;  // points ahead in which the nearest is looked for
constexpr float kBendSpan = 2;       // metres either side over which a bend is measured
}  // namespace

PathFollower::PathFollower(Path path, float wheelbase, FollowOptions options, std::vector<float> limits)
    : path_(std::move(path)), wheelbase_(wheelbase), options_(options), limits_(std::move(limits)) {
    along_.assign(path_.size(), 0);
    for (std::size_t i = 1; i < path_.size(); ++i)
        along_[i] = along_[i - 1] + distance(path_[i].position, path_[i - 1].position);
    std::size_t first = 0;
    for (std::size_t i = 1; i <= path_.size(); ++i)
        if (i == path_.size() || path_[i].direction != path_[first].direction) {
            segments_.push_back({first, i - 1});
            first = i;
        }
    done_ = path_.size() < 2;
    // A bend is the heading's change over a few metres, so the planner's small
    // wiggles do not count as bends.
    bendSpeed_.assign(path_.size(), options_.cruise);
    for (auto [from, to] : segments_)
        for (std::size_t i = from; i <= to; ++i) {
            std::size_t a = i, b = i;
            while (a > from && along_[i] - along_[a] < kBendSpan) --a;
            while (b < to && along_[b] - along_[i] < kBendSpan) ++b;
            float span = along_[b] - along_[a];
            if (span < 0.5f) continue;
            float curvature = std::fabs(wrapAngle(path_[b].heading - path_[a].heading)) / span;
            if (curvature > 1e-4f)
                bendSpeed_[i] = std::clamp(std::sqrt(options_.sideways / curvature), options_.bend, options_.cruise);
        }
}

float PathFollower::offPath(const Pose& pose) const {
    float best = INFINITY;
    std::size_t last = segments_.empty() ? 0 : segments_[segment_].second;
    for (std::size_t i = nearest_; i < path_.size() && i <= last + 1; ++i)
        best = std::min(best, distance(pose.position, path_[i].position));
    return best;
}

float PathFollower::toSegmentEnd() const { return along_[segments_[segment_].second] - along_[nearest_]; }

float PathFollower::limitAhead(float reach) const {
    float lowest = options_.cruise;
    const std::size_t last = segments_[segment_].second;
    for (std::size_t i = nearest_; i <= last && along_[i] - along_[nearest_] <= reach; ++i) {
        lowest = std::min(lowest, bendSpeed_[i]);
        if (i < limits_.size()) lowest = std::min(lowest, limits_[i]);
    }
    return lowest;
}

Pedal PathFollower::pedalFor(int direction, float target, float speed) const {
    Pedal onward = direction > 0 ? Pedal::Accelerator : Pedal::Brake;
    Pedal against = direction > 0 ? Pedal::Brake : Pedal::Accelerator;
    float s = speed * static_cast<float>(direction);  // along the way the path goes
    if (s < target - 0.3f) return onward;
    if (s > target + 1.0f) return against;
    return Pedal::None;  // no pedal: the brakes hold
}

DriveCommand PathFollower::step(const Pose& pose, float speed, float reach) {
    if (done_) return {Pedal::None, 0, 0, true};
    const auto [first, last] = segments_[segment_];
    const int direction = path_[first].direction;
    std::size_t best = nearest_;
    float bestDistance = distance(pose.position, path_[best].position);
    for (std::size_t i = nearest_ + 1; i <= last && i <= nearest_ + kSearch; ++i)
        if (float d = distance(pose.position, path_[i].position); d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    nearest_ = best;

    const PathPoint& end = path_[last];
    const Vec2 travel = headingVector(end.heading) * static_cast<float>(direction);
    bool passed = last - nearest_ < 8 && dot(pose.position - end.position, travel) > 0;
    if (passed || distance(pose.position, end.position) < kArrive) {
        if (segment_ + 1 == segments_.size()) {
            done_ = true;
            return {Pedal::None, 0, 0, true};
        }
        if (std::fabs(speed) > kStill) return {pedalFor(direction, 0, speed), 0, 0, false};
        ++segment_;
        nearest_ = segments_[segment_].first;
        return step(pose, speed, reach);
    }

    // The point to steer for, a little ahead; past the end, on along the end's heading.
    float ahead = std::clamp(2.0f + 0.5f * std::fabs(speed), direction > 0 ? 2.5f : 2.0f, direction > 0 ? 8.0f : 4.0f);
    float wanted = along_[nearest_] + ahead;
    Vec2 aim = end.position + travel * (wanted - along_[last]);
    for (std::size_t i = nearest_; i <= last; ++i)
        if (along_[i] >= wanted) {
            aim = path_[i].position;
            break;
        }
    const float travelHeading = direction > 0 ? pose.heading : wrapAngle(pose.heading + kPi);
    Vec2 d = aim - pose.position;
    float alpha = std::atan2(dot(d, rightOf(travelHeading)), dot(d, headingVector(travelHeading)));
    // Backwards the same steering turns the travel the other way.
    float curvature = static_cast<float>(direction) * 2 * std::sin(alpha) / std::max(d.length(), 0.5f);

    const bool lastSegment = segment_ + 1 == segments_.size();
    const float endSpeed = lastSegment ? options_.endSpeed : 0;
    const float rest = toSegmentEnd();
    float target = std::sqrt(endSpeed * endSpeed + 2 * options_.slowing * rest);
    target = std::min(target, limitAhead(3 + speed * speed / (2 * options_.slowing)));
    float steer = std::atan(wheelbase_ * curvature);
    // Off the path, or the wheel at its stop at this speed: slower, to turn tighter.
    if (bestDistance > 1.5f || std::fabs(steer) > 0.9f * reach) target = std::min(target, options_.bend);
    target = std::max(target, std::min(kCreep, options_.cruise));
    return {pedalFor(direction, target, speed), steer, target, false};
}

}  // namespace tillmark::autopilot
