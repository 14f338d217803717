/*
 * Points arrows at the mission's next goal and moves objects along lists of points. The arrows
 * reread the phase from Prefs every frame, turn it into a tag and face the object that carries it.
 * The movers scale their steps by frame time; waypointhandle and lerp_cam step from update, while
 * moveGO steps in a sequence that starts its successor on arrival. A trigger halts lerp_cam by
 * disabling the component, and a delayed call enables it again.
 */
#include "gameplay/navigation.hpp"

#include <algorithm>

#include "core/keys.hpp"
#include "platform/engine/contacts.hpp"
#include "platform/physics/physics.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/material.hpp"

namespace tillmark {

namespace {
constexpr float kArrivedDistance = 0.5f;
constexpr float kChickenReach = 0.3f;
constexpr double kHaltSeconds = 3.0;

// An index outside the list or an empty handle yields a default Vec3, which the callers then treat
// as an ordinary goal.
Vec3 pointAt(const std::vector<Handle<GameObject>>& list, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return {};
    GameObject* o = list[static_cast<std::size_t>(i)].get();
    return o ? o->transform().position() : Vec3{};
}
}  // namespace

// --- arrows

void DirectionArrow::update() {
    const char* tag = tagFor(Prefs::getInt(keys::allfollow));
    // A phase without a tag leaves before the lookup, so targets keeps its earlier object; a
    // lookup that finds nothing overwrites it with null.
    if (!tag) return;
    targets = findWithTag(tag);
    if (GameObject* t = targets.get()) transform().lookAt(t->transform().position());
}

const char* lookscript::tagFor(int phase) const {
    switch (phase) {
        case keys::kPhaseTakeTool: return "tool";
        case keys::kPhaseToField: return "CheckPoint";
        case keys::kPhaseWorking:
        case keys::kPhaseDone: return "home";
        default: return nullptr;
    }
}

const char* lookarrow::tagFor(int phase) const {
    switch (phase) {
        case keys::kPhaseTakeTool: return "destination";
        case keys::kPhaseToField: return "target";
        default: return nullptr;
    }
}

void lookscript::describe(ClassBuilder<lookscript>& c) { c.field("targets", &lookscript::targets); }
void lookarrow::describe(ClassBuilder<lookarrow>& c) { c.field("targets", &lookarrow::targets); }

// --- waypointhandle

void waypointhandle::start() {
    if (!character) character = gameObject().getComponent<CharacterController>();
}

// The index may stand one past the last point. With loop on, that frame only resets it, so two
// points give 0, 1, 2, 0; with loop off the walker stays where it is.
void waypointhandle::update() {
    if (currentWaypoint < static_cast<int>(waypoint.size()))
        patrol();
    else if (loop)
        currentWaypoint = 0;
}

void waypointhandle::patrol() {
    Vec3 own = transform().position();
    Vec3 goal = pointAt(waypoint, currentWaypoint);
    // Ignoring height lets a walker reach points placed above or below it and keeps its turn
    // level.
    goal.y = own.y;
    Vec3 d = goal - own;
    if (d.length() < kArrivedDistance) {
        const float now = static_cast<float>(Time::time());
        // A curTime of 0 means no pause is running; otherwise it holds the arrival time. Arriving
        // at 10 s with pauseDuration 2, the index advances on the first frame at or after 12 s;
        // with pauseDuration 0 it advances at once.
        if (curTime == 0) curTime = now;
        if (now - curTime >= pauseDuration) {
            curTime = 0;
            ++currentWaypoint;
        }
        return;
    }
    const float dt = static_cast<float>(Time::deltaTime());
    // At 60 frames a second and dampingLook 6, t is 0.1, so each frame closes a tenth of the
    // remaining turn. The clamp stops a long frame from turning past the goal.
    const float t = std::clamp(dt * dampingLook, 0.0f, 1.0f);
    transform().setRotation(Quat::slerp(transform().rotation(), Quat::lookRotation(d), t));
    Vec3 step = d.normalized() * (patrolSpeed * dt);
    if (CharacterController* cc = character.get())
        cc->move(step);
    else
        transform().setPosition(own + step);
}

void waypointhandle::describe(ClassBuilder<waypointhandle>& c) {
    c.field("waypoint", &waypointhandle::waypoint)
        .field("patrolSpeed", &waypointhandle::patrolSpeed)
        .field("loop", &waypointhandle::loop)
        .field("dampingLook", &waypointhandle::dampingLook)
        .field("pauseDuration", &waypointhandle::pauseDuration)
        .field("curTime", &waypointhandle::curTime)
        .field("currentWaypoint", &waypointhandle::currentWaypoint)
        .field("character", &waypointhandle::character);
    c.method("patrol", &waypointhandle::patrol);
}

// --- moveGO

void moveGO::start() { startSequence(Move()); }

Sequence moveGO::Move() {
    // Starting within minDistance skips the loop, and as only the loop calls GetNewWaypoint, the
    // object then stays put.
    float dist = Vec3::distance(transform().position(), pointAt(waypoint, currentWaypoint));
    // After an arrival the new Move heads on; this one ends at its next test.
    while (dist > minDistance) {
        Vec3 goal = pointAt(waypoint, currentWaypoint);
        dist = Vec3::distance(transform().position(), goal);
        transform().lookAt(goal);
        transform().translate({0, 0, speed * static_cast<float>(Time::deltaTime())});
        // dist predates this frame's step, so the object takes one more step before it turns to
        // the next point.
        if (dist <= minDistance) GetNewWaypoint();
        co_await nextFrame();
    }
}

void moveGO::GetNewWaypoint() {
    currentWaypoint = currentWaypoint + 1 < static_cast<int>(waypoint.size()) ? currentWaypoint + 1 : 0;
    startSequence(Move());
}

void moveGO::describe(ClassBuilder<moveGO>& c) {
    c.field("speed", &moveGO::speed)
        .field("minDistance", &moveGO::minDistance)
        .field("waypoint", &moveGO::waypoint)
        .field("currentWaypoint", &moveGO::currentWaypoint);
    c.method("GetNewWaypoint", &moveGO::GetNewWaypoint);
}

// --- lerp_cam

void lerp_cam::start() {
    if (!wayPoints.empty()) target = wayPoints.front();
}

void lerp_cam::update() { Movement(); }

void lerp_cam::Movement() {
    GameObject* c = chicken.get();
    GameObject* t = target.get();
    if (!c || !t) return;
    Vec3 goal = t->transform().position();
    Vec3 dir = (goal - c->transform().position()).normalized();
    // dir is a world direction, hence the world-space flag. The step keeps its full length near
    // the goal: speed 10 at 60 frames a second gives about 0.17 m, less than the 0.3 m reach.
    c->transform().translate(dir * (speed * static_cast<float>(Time::deltaTime())), true);
    c->transform().lookAt(goal);
    if (Vec3::distance(c->transform().position(), goal) <= kChickenReach) GetNextWayPoint();
}

void lerp_cam::GetNextWayPoint() {
    if (wayPoints.empty()) return;
    waypointIndex = waypointIndex + 1 < static_cast<int>(wayPoints.size()) ? waypointIndex + 1 : 0;
    target = wayPoints[static_cast<std::size_t>(waypointIndex)];
}

void lerp_cam::describe(ClassBuilder<lerp_cam>& c) {
    c.field("wayPoints", &lerp_cam::wayPoints)
        .field("speed", &lerp_cam::speed)
        .field("target", &lerp_cam::target)
        .field("waypointIndex", &lerp_cam::waypointIndex)
        .field("chicken", &lerp_cam::chicken);
    c.method("Movement", &lerp_cam::Movement).method("GetNextWayPoint", &lerp_cam::GetNextWayPoint);
}

void activatelerpcam::setMoverEnabled(bool on) {
    if (GameObject* v = vehiclesz.get())
        if (auto* mover = v->getComponent<lerp_cam>()) mover->setEnabled(on);
}

void activatelerpcam::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    setMoverEnabled(false);
    // Each entry schedules its own restart and none is cancelled: entries at 0 s and 2 s restart
    // the mover at 3 s, and the call at 5 s finds it already running.
    invokeAfter(kHaltSeconds, &activatelerpcam::vehiclestart);
}

void activatelerpcam::vehiclestart() { setMoverEnabled(true); }

void activatelerpcam::describe(ClassBuilder<activatelerpcam>& c) {
    c.field("vehiclesz", &activatelerpcam::vehiclesz);
    c.method("vehiclestart", &activatelerpcam::vehiclestart);
}

void Waypoint::start() {
    if (auto* r = gameObject().getComponent<Renderer>()) r->setEnabled(false);
}

void OpponentsScript::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("EndPoint")) Prefs::setInt(keys::alreadyFailed, 100);
}

TILLMARK_REGISTER(lookscript);
TILLMARK_REGISTER(lookarrow);
TILLMARK_REGISTER(waypointhandle);
TILLMARK_REGISTER(moveGO);
TILLMARK_REGISTER(lerp_cam);
TILLMARK_REGISTER(activatelerpcam);
TILLMARK_REGISTER(Waypoint);
TILLMARK_REGISTER(OpponentsScript);
TILLMARK_REGISTER(Opponent2);

}  // namespace tillmark
