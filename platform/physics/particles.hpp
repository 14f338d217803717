#pragma once
// Particle systems: emission on and off, a rate, a start size, and particles
// that fly under gravity and report the colliders they hit. They run in the
// physics step, after its contact reports, so they stop with the time scale.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class PhysicsWorld;

class ParticleSystem : public Component {
public:
    bool emitting = true;       // the emission module's on/off
    float rateOverTime = 10;    // particles per second while emitting
    float startSize = 1;
    float startSpeed = 5;       // along the object's forward, spread by `coneAngle`
    float startLifetime = 2;
    float coneAngle = 10;       // degrees either side of forward
    float gravityModifier = 1;
    int maxParticles = 200;
    bool collision = false;     // particles meet colliders (not triggers) and die there
    // Set from code, not scenes: what drives the emitter (the throttle, the
    // speed) scales the rate and the size of what it emits now.
    float emissionScale = 1;
    float sizeScale = 1;

    struct Particle {
        Vec3 position, velocity;
        float age, lifetime, size;
    };

    ~ParticleSystem() override;
    void onEnable() override;
    void onDisable() override;
    void setEmission(bool on) { emitting = on; }
    bool isEmitting() const { return emitting; }
    std::size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    void clear() { particles_.clear(); }

    // One step: emit, move, collide, then tell the scripts on both sides of each
    // object hit (once per object a step).
    void simulate(float dt);
    void detachWorld() { world_ = nullptr; }
    static void describe(ClassBuilder<ParticleSystem>& c);

private:
    void emit();
    PhysicsWorld* world_ = nullptr;
    std::vector<Particle> particles_;
    std::vector<ObjectId> hitThisStep_;
    float owed_ = 0;
    std::minstd_rand random_{12345};
};

}  // namespace tillmark
