#pragma once
// The sounds a vehicle makes as it is driven. `EngineSound` sits on the
// vehicle beside its drive script and rigid body: it works out the engine's
// revs from the throttle and the road speed (a gearbox of a few ratios) and
// plays the engine's voice for its class. `ToolSound` sits on a tool beside a
// looping AudioSource and turns it up with the speed of the vehicle it hangs
// on, so a plough is heard only while it is pulled through the ground.
#include <memory>
#include <string>

#include "platform/audio/engine_voice.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class Rigidbody;

class EngineSound : public Script {
public:
    std::string vehicleClass = "tractor";  // an EngineVoice class
    float volume = 0.8f;

    float rpm() const { return rpm_; }
    float load() const { return load_; }
    // Null until enabled, or for an unknown class.
    const std::shared_ptr<EngineVoice>& voice() const { return voice_; }

    void onEnable() override;
    void onDisable() override;
    void update() override;
    // The revs the engine settles at for this throttle (0..1) and speed (m/s).
    static float targetRpm(const EngineVoiceTuning& tuning, float throttle, float speed);
    static void describe(ClassBuilder<EngineSound>& c);

private:
    std::shared_ptr<EngineVoice> voice_;
    float rpm_ = 0, load_ = 0;
};

class ToolSound : public Script {
public:
    float fullSpeed = 3;  // metres a second at which the tool is heard at the source's full volume
    float volume = 0.7f;

    void start() override;
    void update() override;
    void onDisable() override;
    static void describe(ClassBuilder<ToolSound>& c);

private:
    Rigidbody* carrier();
    bool playing_ = false;
};

}  // namespace tillmark
