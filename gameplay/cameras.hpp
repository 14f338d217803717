#pragma once
// Gameplay cameras: two chase cameras that swing in behind their target with
// damping, a fixed camera that keeps its target in view, an orbiting one, and
// the player's choice of view in a level.
#include <string>
#include <vector>

#include "gameplay/player_vehicle.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// One chase step: yaw and height follow the target's with the given damping
// rates (per second, over `dt`), then the camera stands `distance` behind the
// target at its new yaw and looks at it.
void chaseCameraStep(Transform& camera, const Transform& target, float distance, float height, float heightDamping,
                     float rotationDamping, float dt);

// What both chase cameras share: their settings and one damped step.
class ChaseCamera : public Script {
public:
    Handle<GameObject> target;
    float distance;
    float height = 5;
    float heightDamping;
    float rotationDamping = 3;

protected:
    ChaseCamera(float distance_, float heightDamping_) : distance(distance_), heightDamping(heightDamping_) {}
    void chase();
    template <class T>
    static void describeChase(ClassBuilder<T>& c) {
        c.field("target", &ChaseCamera::target).field("distance", &ChaseCamera::distance);
        c.field("height", &ChaseCamera::height).field("heightDamping", &ChaseCamera::heightDamping);
        c.field("rotationDamping", &ChaseCamera::rotationDamping);
    }
};

// Follows after every script's update, so it sees where the vehicle ended up.
class RMCSmoothFollow : public ChaseCamera {
public:
    RMCSmoothFollow() : ChaseCamera(10, 2) {}
    void lateUpdate() override { chase(); }
    static void describe(ClassBuilder<RMCSmoothFollow>& c) { describeChase(c); }
};

// The same chase, run during the frame's updates.
class camsmoothfollow : public ChaseCamera {
public:
    camsmoothfollow() : ChaseCamera(15, 3) {}
    void update() override { chase(); }
    static void describe(ClassBuilder<camsmoothfollow>& c) { describeChase(c); }
};

// A chase camera rides in its vehicle's prefab, so every vehicle brings its
// own; at its first frame it leaves the vehicle to move on its own, damped.
class DetachOnStart : public Script {
public:
    void start() override { gameObject().setParent(nullptr); }
    static void describe(ClassBuilder<DetachOnStart>&) {}
};

// Stands still and keeps the target in view.
class RMCSmoothFollowGP : public Script {
public:
    Handle<GameObject> target;
    void lateUpdate() override;
    static void describe(ClassBuilder<RMCSmoothFollowGP>& c);
};

// Circles the target about the vertical axis by a fixed angle per frame.
class Cameramove : public Script {
public:
    Handle<GameObject> Target;
    float rotationangle = 0.5f;  // degrees per frame
    void update() override;
    static void describe(ClassBuilder<Cameramove>& c);
};

// A vehicle's own cameras: the chase camera, the cab view and a high view that
// follows it. The chase camera trails `pivot`, which turns round while the
// vehicle reverses, so the camera swings out ahead and looks where it goes.
class VehicleViews : public Script {
public:
    Handle<GameObject> chase;
    Handle<GameObject> cab;
    Handle<GameObject> high;
    Handle<GameObject> pivot;
    float reverseSpeed = 1.0f;  // metres a second backwards before the view turns round
    bool reversing = false;

    void start() override;
    void update() override;
    static void describe(ClassBuilder<VehicleViews>& c);

private:
    Handle<Rigidbody> body_;
};

// The views the player switches between with the camera button and the C key,
// in this order; the choice holds for the rest of the run.
enum class View { Chase, Cab, Field };

// Shows the chosen view of the player's vehicle: its chase camera, its cab, or
// the high camera of the level's field (`fieldViews[L - 1]`, or the vehicle's
// own high camera where a level has none).
class ViewSwitch : public Script {
public:
    std::vector<Handle<GameObject>> fieldViews;
    Handle<Text> label;  // names the view on the camera button

    void update() override;
    void Next();
    static void describe(ClassBuilder<ViewSwitch>& c);

private:
    void show();
    PlayerVehicle vehicle_;
    Handle<GameObject> shown_;  // the vehicle whose cameras were set last
    View shownView_ = View::Chase;
};

}  // namespace tillmark
