#pragma once
// Navigation aids and traffic: arrows that point at the mission's next goal,
// waypoint movers for walkers, animals and traffic, and the opponents' flag.
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class CharacterController;

// Turns its arrow towards the first active object carrying the tag of the
// current mission phase; with no such object it keeps its last direction.
class DirectionArrow : public Script {
public:
    Handle<GameObject> targets;
    void update() override;

protected:
    // Tag aimed at in a phase, or null for none.
    virtual const char* tagFor(int phase) const = 0;
};

class lookscript : public DirectionArrow {
public:
    static void describe(ClassBuilder<lookscript>& c);

protected:
    const char* tagFor(int phase) const override;
};

class lookarrow : public DirectionArrow {
public:
    static void describe(ClassBuilder<lookarrow>& c);

protected:
    const char* tagFor(int phase) const override;
};

// Walks its object through a character controller from point to point,
// pausing at each.
class waypointhandle : public Script {
public:
    std::vector<Handle<GameObject>> waypoint;
    float patrolSpeed = 3;
    bool loop = true;
    float dampingLook = 6;
    float pauseDuration = 0;
    float curTime = 0;
    int currentWaypoint = 0;
    Handle<CharacterController> character;

    void start() override;
    void update() override;
    void patrol();
    static void describe(ClassBuilder<waypointhandle>& c);
};

// Moves its own object straight at each point in turn, as a sequence.
class moveGO : public Script {
public:
    float speed = 3;
    float minDistance = 0.1f;
    std::vector<Handle<GameObject>> waypoint;
    int currentWaypoint = 0;

    void start() override;
    Sequence Move();
    void GetNewWaypoint();
    static void describe(ClassBuilder<moveGO>& c);
};

// Moves another object (`chicken`) along its points, looping.
class lerp_cam : public Script {
public:
    std::vector<Handle<GameObject>> wayPoints;
    float speed = 10;
    Handle<GameObject> target;
    int waypointIndex = 0;
    Handle<GameObject> chicken;

    void start() override;
    void update() override;
    void Movement();
    void GetNextWayPoint();
    static void describe(ClassBuilder<lerp_cam>& c);
};

// Halts a mover for 3 s when the player drives in.
class activatelerpcam : public Script {
public:
    Handle<GameObject> vehiclesz;
    void onTriggerEnter(Collider& other) override;
    void vehiclestart();
    static void describe(ClassBuilder<activatelerpcam>& c);

private:
    void setMoverEnabled(bool on);
};

// Waypoint markers are invisible in play.
class Waypoint : public Script {
public:
    void start() override;
    static void describe(ClassBuilder<Waypoint>&) {}
};

// Flags "alreadyFailed" when an opponent reaches its end point.
class OpponentsScript : public Script {
public:
    void onTriggerEnter(Collider& other) override;
    static void describe(ClassBuilder<OpponentsScript>&) {}
};

class Opponent2 : public OpponentsScript {
public:
    static void describe(ClassBuilder<Opponent2>&) {}
};

}  // namespace tillmark
