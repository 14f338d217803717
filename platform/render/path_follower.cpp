/*
 * Turns control points into a table of curve samples with the running length at each, so a
 * distance in metres can be looked up and the motion keeps an even speed. Once a frame the module
 * passes the frame's time to the enabled followers, and each moves its distance on, clamps it to
 * the curve and poses its object.
 */
#include "platform/render/path_follower.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/modules.hpp"

namespace tillmark {

namespace {
constexpr int kSamplesPerSegment = 24;

// Catmull-Rom through p1..p2, with p0 and p3 its neighbours.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}
}  // namespace

Vec3 PathFollower::curve(std::size_t segment, float t) const {
    const std::size_t n = points.size();
    const Vec3 p1 = points[segment], p2 = points[segment + 1];
    // The ends are mirrored so the curve leaves and meets them straight on.
    const Vec3 p0 = segment > 0 ? points[segment - 1] : p1 - (p2 - p1);
    const Vec3 p3 = segment + 2 < n ? points[segment + 2] : p2 + (p2 - p1);
    return catmullRom(p0, p1, p2, p3, t);
}

void PathFollower::build() {
    // points is a public field that can change between calls, so it is compared with the copy the
    // table was made from.
    if (built_ == points && !samples_.empty()) return;
    built_ = points;
    samples_.clear();
    arc_.clear();
    if (points.empty()) return;
    samples_.push_back(points.front());
    arc_.push_back(0);
    // i starts at 1 because t = 0 is already there as the last sample of the segment before. Four
    // points give 1 + 3 * 24 = 73 samples.
    for (std::size_t s = 0; s + 1 < points.size(); ++s)
        for (int i = 1; i <= kSamplesPerSegment; ++i) {
            Vec3 p = curve(s, static_cast<float>(i) / kSamplesPerSegment);
            arc_.push_back(arc_.back() + Vec3::distance(samples_.back(), p));
            samples_.push_back(p);
        }
}

float PathFollower::length() {
    build();
    return arc_.empty() ? 0 : arc_.back();
}

Vec3 PathFollower::pointAt(float d) {
    build();
    if (samples_.empty()) return gameObject().transform().localPosition();
    if (samples_.size() == 1) return samples_.front();
    d = std::clamp(d, 0.0f, arc_.back());
    // Finds the first sample beyond d. At the full length there is none, so the index drops back
    // to the last sample.
    auto it = std::upper_bound(arc_.begin(), arc_.end(), d);
    std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(it - arc_.begin()), arc_.size() - 1);
    if (i == 0) return samples_.front();
    const float span = arc_[i] - arc_[i - 1];
    const float t = span > 0 ? (d - arc_[i - 1]) / span : 0;
    return Vec3::lerp(samples_[i - 1], samples_[i], t);
}

Vec3 PathFollower::directionAt(float d) {
    const float len = length();
    const float step = 0.05f;
    // At an end one side is clamped, so the direction there comes from 0.05 m of curve instead of
    // 0.1 m.
    const float a = std::clamp(d - step, 0.0f, len), b = std::clamp(d + step, 0.0f, len);
    return (pointAt(b) - pointAt(a)).normalized();
}

bool PathFollower::atEnd() {
    // The comparison needs no tolerance, because advance clamps distance to exactly 0 or the
    // length.
    return forward ? distance >= length() : distance <= 0;
}

void PathFollower::advance(double dt) {
    const float len = length();
    const float step = speed * static_cast<float>(dt);
    distance = std::clamp(distance + (forward ? step : -step), 0.0f, len);
    pose();
}

void PathFollower::pose() {
    if (points.size() < 2) return;
    Transform& t = gameObject().transform();
    t.setLocalPosition(pointAt(distance));
    if (!faceAlong) return;
    Vec3 dir = directionAt(distance);
    // Levelled so that a slope does not pitch the object. Where the path runs straight up or down,
    // the earlier rotation stays.
    dir.y = 0;
    if (dir.length() > 1e-4f) t.setLocalRotation(Quat::lookRotation(dir.normalized()));
}

void PathFollower::describe(ClassBuilder<PathFollower>& c) {
    c.field("points", &PathFollower::points)
        .field("speed", &PathFollower::speed)
        .field("forward", &PathFollower::forward)
        .field("faceAlong", &PathFollower::faceAlong)
        .field("distance", &PathFollower::distance);
}

TILLMARK_REGISTER(PathFollower);

namespace {

// Followers move before the scripts' update, like animations.
class PathSystem : public EngineModule {
public:
    explicit PathSystem(Engine& engine) : engine_(engine) {}
    void processInput() override {
        const double dt = engine_.deltaTime();
        // The list holds enabled followers only, as they join and leave it in onEnable and
        // onDisable.
        RunList<PathFollower>::of(engine_).forEach([dt](PathFollower& f) {
            if (!f.gameObject().pendingDestroy()) f.advance(dt);
        });
    }

private:
    Engine& engine_;
};

[[maybe_unused]] const bool registered =
    registerModule(11, [](Engine& engine, const RunOptions&) { return std::make_unique<PathSystem>(engine); });

}  // namespace

}  // namespace tillmark
