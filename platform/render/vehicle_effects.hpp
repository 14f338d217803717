#pragma once
// Particle effects that follow how a vehicle is driven. Each sits on the
// object of a particle system and scales what it emits:
// - `ExhaustSmoke`: puffs thicken and grow under throttle (the drive script of
//   the vehicle it belongs to says how far the pedal is down);
// - `MotionEmitter`: emits in proportion to the vehicle's speed and to the
//   graphics setting's share of effects: dust behind the wheels (only over the
//   ground surfaces it names), water and spray from the tools, grain from the
//   harvester's auger.
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class ParticleSystem;
class Rigidbody;

class ExhaustSmoke : public Script {
public:
    float idleScale = 0.3f;  // emission while idling, times the system's rate
    float fullScale = 2.5f;  // and with the pedal to the floor
    void update() override;
    static void describe(ClassBuilder<ExhaustSmoke>& c);
};

class MotionEmitter : public Script {
public:
    float fullSpeed = 5;  // metres a second at which it emits at the system's full rate
    float minSpeed = 0.5f;
    // Ground materials to raise dust over, by name; empty: anywhere.
    std::vector<std::string> surfaces;
    void update() override;
    static void describe(ClassBuilder<MotionEmitter>& c);

private:
    bool overSurface();
    float checkedAt_ = -1;
    bool over_ = true;
};

}  // namespace tillmark
