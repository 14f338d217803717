#include "autopilot/mission_pilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tillmark::autopilot {

namespace {

constexpr float kWorkSpeed = 7;          // m/s with the tool on the field
constexpr float kPassingSpeed = 6;       // m/s through a marker on the way
constexpr float kArrivingSpeed = 3;      // m/s into the tool's volume, where a prompt stops the vehicle
constexpr float kPassIn = 4;             // metres of lane before a pass, to settle on it
constexpr float kLaneTolerance = 0.4f;   // metres off a lane's line a pass may begin
constexpr float kHeadingTolerance = 0.15f;
constexpr float kClearance = 0.3f;       // metres kept from anything solid
constexpr float kMapMargin = 40;         // metres of map around the start and the goal
constexpr float kMapCell = 0.5f;
constexpr double kStuckSeconds = 3;
constexpr double kBackOffSeconds = 1.5;
constexpr int kBackOffs = 2;             // stuck this often: back off and plan again
constexpr int kStuckLimit = 6;           // then Reset, until this often: given up
constexpr double kMissionLimit = 900;    // seconds of play without a result
constexpr float kOffPath = 4;            // metres off the path that call for a new one
constexpr int kIdlePasses = 3;           // lanes in a row that work nothing: the rest is out of reach
constexpr float kShrink = 0.7f;          // of the reach, when a lane worked less than it should
constexpr float kWheelPerFrame = 120;    // degrees a hand turns the wheel in a frame
constexpr double kAnswerSeconds = 3;     // a marker reached answers within this

std::string where(Vec2 p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}

// The body as circles along the heading, each as wide as the body.
VehicleShape shapeOf(const VehicleBuild& b, float turnRadius) {
    VehicleShape s;
    int n = std::max(1, static_cast<int>(std::ceil(b.bodyHalf.y / std::max(b.bodyHalf.x, 0.1f))));
    float spacing = 2 * b.bodyHalf.y / static_cast<float>(n);
    s.circles.clear();
    for (int i = 0; i < n; ++i)
        s.circles.push_back(b.bodyCenter - b.bodyHalf.y + spacing * (static_cast<float>(i) + 0.5f));
    s.radius = std::sqrt(b.bodyHalf.x * b.bodyHalf.x + spacing * spacing / 4);
    s.turnRadius = turnRadius;
    return s;
}

}  // namespace

MissionPilot::MissionPilot(Engine& engine, const Landmarks& names, Hands& hands, double frameSeconds)
    : engine_(engine), names_(names), hands_(hands), reader_(engine, names), frameSeconds_(frameSeconds) {}

void MissionPilot::finish(bool won, const std::string& reason) {
    if (report_) return;
    hands_.releaseAll();
    MissionReport r;
    r.won = won;
    r.reason = reason;
    r.vehicle = vehicleName_;
    if (firstSeconds_ && lastSeconds_) r.secondsUsed = *firstSeconds_ - *lastSeconds_;
    if (firstCells_) r.cellsWorked = static_cast<int>(*firstCells_ - std::min(*firstCells_, cells_));
    r.resets = resets_;
    report_ = r;
}

void MissionPilot::giveUp(const std::string& reason) { finish(false, reason); }

std::optional<Vec2> MissionPilot::pedalPoint(Pedal p) const {
    if (p == Pedal::None) return std::nullopt;
    return reader_.pressPoint(p == Pedal::Accelerator ? names_.accelerator : names_.brakePedal);
}

void MissionPilot::holdStill() {
    hands_.pedal(Pedal::None, std::nullopt);
    if (feel_.measured) steerFront(0);
}

void MissionPilot::step() {
    if (report_) return;
    hands_.nextFrame();
    if (reader_.sceneName() != names_.levelScene) return;
    elapsed_ += frameSeconds_;
    if (reader_.shown(names_.won)) return finish(true, "");
    if (reader_.shown(names_.lost)) {
        std::string doing = target_.what.empty() ? "" : " while " + target_.what;
        return finish(false, "the countdown ran out" + doing + ", " + std::to_string(cells_) + " cells standing");
    }
    for (const std::string& banner : names_.ending)
        if (reader_.shown(banner)) return holdStill();
    if (elapsed_ > kMissionLimit) return giveUp("no result after " + std::to_string(static_cast<int>(kMissionLimit)) + " s");
    if (reader_.advertShowing()) {
        hands_.pedal(Pedal::None, std::nullopt);
        if (auto close = reader_.advertClose()) hands_.tap(*close);
        return;
    }
    const GameObject* vehicle = reader_.vehicle();
    if (!vehicle) return;
    observe(*vehicle);
    if (!feel_.measured) {
        hands_.pedal(Pedal::None, std::nullopt);
        return calibrate(*vehicle);
    }
    if (reader_.shown(names_.promptOk)) {
        // The prompt holds the countdown and the brake until it is dismissed.
        holdStill();
        if (auto ok = reader_.pressPoint(names_.promptOk)) hands_.tap(*ok);
        return;
    }
    if (recovering_ > 0) return recover();
    Target want = choose(*vehicle);
    const bool same = want == target_;
    if (same && arrived_) return wait(*vehicle);
    if (!same || !follower_) {
        target_ = want;
        if (!same) {
            stuckTimes_ = 0;
            idlePasses_ = 0;
        }
        begin(*vehicle);
        if (report_) return;
    }
    if (follower_) drive(*vehicle);
}

void MissionPilot::observe(const GameObject& vehicle) {
    if (vehicleName_.empty()) vehicleName_ = vehicle.name();
    if (auto s = reader_.secondsLeft()) {
        if (!firstSeconds_ || *s > *firstSeconds_) firstSeconds_ = s;
        lastSeconds_ = s;
    }
    cells_ = reader_.standingCells().size();
    if (!firstCells_) firstCells_ = cells_;
    wheelBefore_ = wheel_;
    if (auto w = reader_.wheelPicture()) {
        // The picture shows the turn modulo a full turn; the wheel moves little between frames.
        float turn = *w;
        while (turn - wheel_ > 180) turn -= 360;
        while (turn - wheel_ < -180) turn += 360;
        wheel_ = turn;
    }
}

void MissionPilot::calibrate(const GameObject& vehicle) {
    auto rect = reader_.rect(names_.steeringWheel);
    if (!rect) {
        if (elapsed_ > 5) giveUp("no steering wheel on the screen");
        return;
    }
    if (!hands_.holdingWheel()) {
        if (reader_.pressPoint(names_.steeringWheel)) hands_.turnWheel(*rect, 0);
        return;
    }
    // Turn to the right-hand stop: the picture stops turning there.
    constexpr float kTurnStep = 30;
    ++calibration_;
    if (feel_.stop == 0) {
        if (calibration_ > 2 && std::fabs(wheel_ - wheelBefore_) < 1 && wheel_ > 1) {
            feel_.stop = wheel_;
            calibration_ = 0;
        } else if (calibration_ > 60) {
            giveUp("the steering wheel does not turn");
        } else {
            hands_.turnWheel(*rect, kTurnStep);
        }
        return;
    }
    // Held at the stop a few frames, the front wheels show the sharpest steer.
    if (calibration_ < 4) return;
    float front = reader_.frontSteer(vehicle).value_or(0);
    if (front < 0.5f) return giveUp("the steering wheel does not turn the front wheels");
    feel_.frontStop = front;
    feel_.gain = front / feel_.stop;
    feel_.measured = true;
    build_ = reader_.build(vehicle);
    shape_ = shapeOf(build_, build_.wheelbase / std::tan(front * kDeg2Rad));
    hands_.turnWheel(*rect, std::clamp(-wheel_, -kWheelPerFrame, kWheelPerFrame));
}

void MissionPilot::steerFront(float radians) {
    auto rect = reader_.rect(names_.steeringWheel);
    if (!rect) return;
    // The front wheels show what the wheel's turn of a frame ago asked for; the
    // share they turn by changes with the speed.
    if (std::fabs(wheelBefore_) > 15)
        if (auto front = reader_.frontSteer(*reader_.vehicle()); front && *front * wheelBefore_ > 0)
            feel_.gain = *front / wheelBefore_;
    float want = std::clamp(radians / kDeg2Rad / feel_.gain, -feel_.stop, feel_.stop);
    hands_.turnWheel(*rect, std::clamp(want - wheel_, -kWheelPerFrame, kWheelPerFrame));
}

MissionPilot::Target MissionPilot::choose(const GameObject& vehicle) const {
    const Vec2 at = reader_.pose(vehicle).position;
    // The nearest of the volumes, as a target (none when there are none).
    auto nearest = [&](const std::vector<Volume>& vs, Goal goal, std::string what) -> std::optional<Target> {
        const Volume* best = nullptr;
        for (const Volume& v : vs)
            if (!best || distance(at, v.floor.center) < distance(at, best->floor.center)) best = &v;
        if (!best) return std::nullopt;
        return Target{goal, best->object, best->floor, what.empty() ? "on the way past " + best->object->name() : what};
    };
    if (auto t = nearest(reader_.volumes(names_.toolTag), Goal::Reach, "taking the tool")) return *t;
    if (auto t = nearest(reader_.route(), Goal::Reach, "")) return *t;
    if (auto t = nearest(reader_.volumes(names_.homeTag), Goal::Reach, "going home")) return *t;
    if (cells_ > 0) return {Goal::Cover, nullptr, {}, "working the field"};
    if (auto t = reader_.thresher()) return {Goal::Park, t->object, t->floor, "at the thresher"};
    return {};
}

std::optional<MissionPilot::Route> MissionPilot::route(const GameObject& vehicle, const std::vector<PlanGoal>& goals,
                                                       std::string& why, const std::vector<Path>& then) const {
    const Pose start = reader_.pose(vehicle);
    Vec2 lo = start.position, hi = start.position;
    for (const PlanGoal& g : goals) {
        lo = {std::min(lo.x, g.area.center.x), std::min(lo.y, g.area.center.y)};
        hi = {std::max(hi.x, g.area.center.x), std::max(hi.y, g.area.center.y)};
    }
    lo = lo - Vec2{kMapMargin, kMapMargin};
    hi = hi + Vec2{kMapMargin, kMapMargin};
    std::vector<Obstacle> solid = reader_.obstacles(vehicle, lo, hi);
    // Close to something already (a fence at the start), the vehicle may brush past it.
    for (float margin : {kClearance, 0.0f}) {
        GroundMap map(lo, hi, kMapCell);
        for (const Obstacle& o : solid) map.block(o, shape_.radius + margin);
        RoutePlanner planner(map, shape_);
        if (!planner.clear(start) && margin > 0) continue;
        // The likeliest first; a goal that cannot beat the best so far is not searched.
        std::vector<std::size_t> order(goals.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return planner.lowerBound(start, goals[a]) < planner.lowerBound(start, goals[b]);
        });
        std::optional<Route> best;
        float bestCost = INFINITY;
        for (std::size_t i : order) {
            if (planner.lowerBound(start, goals[i]) >= bestCost) continue;
            // What is driven on from the goal must be clear too.
            if (i < then.size() && std::any_of(then[i].begin(), then[i].end(), [&](const PathPoint& p) {
                    return !planner.clear({p.position, p.heading});
                })) {
                why = "the lane runs into something solid";
                continue;
            }
            auto path = planner.plan(start, goals[i], why);
            if (!path) continue;
            float cost = pathCost(*path);
            if (cost < bestCost) {
                bestCost = cost;
                best = Route{i, std::move(*path)};
            }
        }
        return best;
    }
    why = "the vehicle stands where it cannot move";
    return std::nullopt;
}

void MissionPilot::follow(Path path, float endSpeed, std::vector<float> limits) {
    FollowOptions o;
    o.endSpeed = endSpeed;
    follower_.emplace(std::move(path), build_.wheelbase, o, std::move(limits));
    stillFor_ = 0;
}

void MissionPilot::begin(const GameObject& vehicle) {
    follower_.reset();
    arrived_.reset();
    if (target_.goal == Goal::None) return holdStill();
    if (target_.goal == Goal::Cover) return startPass(vehicle);
    std::string why;
    auto way = route(vehicle, {{target_.floor.shrunk(target_.goal == Goal::Park ? 1.0f : 0.5f), std::nullopt}}, why);
    if (!way) return giveUp("no way to " + target_.object->name() + ": " + why);
    bool tool = target_.object->compareTag(names_.toolTag);
    follow(std::move(way->path), target_.goal == Goal::Park ? 0.0f : tool ? kArrivingSpeed : kPassingSpeed);
}

void MissionPilot::startPass(const GameObject& vehicle) {
    std::vector<Vec2> cells = reader_.standingCells();
    if (!field_) field_ = measureField(cells);
    std::optional<ToolReach> tool = reader_.tool(vehicle);
    if (!tool) return giveUp("the vehicle carries no tool for the field");
    // Until a lane shows it, the reach is what the tool's and the cells' volumes say.
    if (reach_ == 0) reach_ = tool->width / 2 + reader_.cellHalf();
    cover_.along = field_->along;
    cover_.spacing = field_->spacing;
    cover_.reach = reach_;
    cover_.ahead = tool->ahead;
    std::vector<Pass> lanes = lanePasses(cells, cover_);
    if (lanes.empty()) return holdStill();
    // The lane whose way in costs least: after a lane, a wide U-turn beats a
    // tight turn with reversing; entering, the lane the vehicle is lined up with.
    std::vector<PlanGoal> ways;
    std::vector<Path> straights;
    for (const Pass& p : lanes) {
        Vec2 along = headingVector(p.heading);
        ways.push_back({{p.start - along * (kPassIn / 2), {kLaneTolerance, kPassIn / 2}, p.heading}, p.heading,
                        kHeadingTolerance});
        Path straight;
        for (float s = 0; s < distance(p.start, p.end); s += 0.25f)
            straight.push_back({p.start + along * s, p.heading, 1});
        straights.push_back(std::move(straight));
    }
    std::string why;
    auto way = route(vehicle, ways, why, straights);
    if (!way) return giveUp("no way to the field's cells: " + why);
    const Pass& p = lanes[way->goal];
    Path path = std::move(way->path);
    // On from where the approach ends, straight along the lane, at the working pace.
    const Vec2 along = headingVector(p.heading);
    std::vector<float> limits(path.size(), INFINITY);
    laneFrom_ = path.size();
    passCells_.clear();
    for (const PathPoint& q : straights[way->goal])
        if (dot(q.position - path.back().position, along) > 0.1f) {
            path.push_back(q);
            limits.push_back(kWorkSpeed);
        }
    pass_ = p;
    follow(std::move(path), kWorkSpeed, std::move(limits));
}

void MissionPilot::endPass(const GameObject& vehicle) {
    // What the lane's straight worked shows how far the tool really reaches;
    // a lane that worked nothing reached less than it was thought to.
    std::vector<Vec2> standing = reader_.standingCells();
    const Vec2 across = rightOf(pass_->heading);
    int worked = 0;
    for (Vec2 c : passCells_) {
        if (std::find(standing.begin(), standing.end(), c) != standing.end()) continue;
        ++worked;
        reachSeen_ = std::max(reachSeen_, std::fabs(dot(c - pass_->start, across)));
    }
    if (reachSeen_ > 0) reach_ = std::max(reach_ * kShrink, reachSeen_ + cover_.margin);
    if (worked == 0) reach_ *= kShrink;
    idlePasses_ = worked > 0 ? 0 : idlePasses_ + 1;
    if (idlePasses_ >= kIdlePasses)
        return giveUp("the tool cannot reach the field's last " + std::to_string(standing.size()) + " cells");
    begin(vehicle);
}

void MissionPilot::drive(const GameObject& vehicle) {
    const Pose pose = reader_.pose(vehicle);
    const float speed = reader_.forwardSpeed(vehicle);
    DriveCommand c = follower_->step(pose, speed, feel_.gain * feel_.stop * kDeg2Rad);
    if (c.done) {
        follower_.reset();
        if (target_.goal == Goal::Cover) return endPass(vehicle);
        // Arrived: the marker goes when it is met; until then, or at the thresher, wait.
        arrived_ = 0.0;
        return holdStill();
    }
    if (follower_->offPath(pose) > kOffPath) return begin(vehicle);
    if (target_.goal == Goal::Cover && passCells_.empty() && follower_->progress() >= laneFrom_)
        passCells_ = reader_.standingCells();
    hands_.pedal(c.pedal, pedalPoint(c.pedal));
    steerFront(c.steer);
    stillFor_ = c.speed > 0.5f && std::fabs(speed) < 0.2f ? stillFor_ + frameSeconds_ : 0;
    if (stillFor_ > kStuckSeconds) stuck(vehicle);
}

void MissionPilot::stuck(const GameObject& vehicle) {
    stillFor_ = 0;
    ++stuckTimes_;
    if (stuckTimes_ > kStuckLimit)
        return giveUp("stuck at " + where(reader_.pose(vehicle).position) + " while " + target_.what);
    backOff_ = follower_ ? -follower_->direction() : -1;
    follower_.reset();
    recovering_ = kBackOffSeconds;
    if (stuckTimes_ <= kBackOffs) return;
    // The Reset control, where the map has one: its button when shown, else its key.
    if (auto reset = reader_.pressPoint(names_.reset)) {
        hands_.tap(*reset);
        ++resets_;
    } else if (reader_.exists(names_.reset)) {
        hands_.pressKey(names_.resetKey.c_str());
        ++resets_;
    }
}

void MissionPilot::wait(const GameObject& vehicle) {
    *arrived_ += frameSeconds_;
    holdStill();
    // A marker that has not answered by now was not met after all: go at it again.
    if (target_.goal == Goal::Reach && *arrived_ > kAnswerSeconds) {
        arrived_.reset();
        stuck(vehicle);
    }
}

void MissionPilot::recover() {
    recovering_ -= frameSeconds_;
    Pedal away = backOff_ > 0 ? Pedal::Accelerator : Pedal::Brake;
    hands_.pedal(recovering_ > 0 ? away : Pedal::None, pedalPoint(away));
    steerFront(0);
}

}  // namespace tillmark::autopilot
