#pragma once
// Getting a stuck vehicle going again. When the player's vehicle lies on its
// side or roof, or has stood still for a while against something with a pedal
// held, a Reset control is offered (the `button`, and the R key): it puts the
// vehicle back on its wheels on the nearest road point, facing along the road,
// for some seconds of the countdown. Nothing else of the level changes.
#include <vector>

#include "gameplay/level_controller.hpp"
#include "gameplay/player_vehicle.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class Rigidbody;

class VehicleRecovery : public Script {
public:
    std::vector<Handle<GameObject>> roadPoints;  // each turned to face along its road
    Handle<gameScript> level;                    // whose countdown pays for a reset
    Handle<GameObject> button;                   // shown while a reset is offered
    float penaltySeconds = 10;
    float tippedAngle = 60;   // degrees from upright at which a vehicle lies on its side
    float stuckSeconds = 4;   // standing still that long with a pedal held
    float stuckSpeed = 0.5f;  // metres a second: slower counts as standing still

    // What the last frame saw, for the HUD and the tests.
    float tilt = 0;      // degrees between the vehicle's up and the world's
    float stuckFor = 0;  // seconds
    bool offered = false;

    void start() override;
    void update() override;
    void Reset();
    static void describe(ClassBuilder<VehicleRecovery>& c);

    // Height of a vehicle's origin above the ground with its wheels just touching it.
    static float rideHeight(const GameObject& vehicle);

private:
    GameObject* nearestRoadPoint(Vec3 from) const;
    PlayerVehicle vehicle_;
};

}  // namespace tillmark
