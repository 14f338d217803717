#include "platform/audio/vehicle_sound.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/physics/physics.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace tillmark {

namespace {
// The speed of the rigid body on `o` or on the nearest parent that has one.
float speedOf(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* rb = p->getComponent<Rigidbody>()) return rb->velocity().length();
    return 0;
}
}  // namespace

float EngineSound::targetRpm(const EngineVoiceTuning& s, float throttle, float speed) {
    float range = s.maxRpm - s.idleRpm;
    // The road turns the engine through the gear it would be in: each gear
    // spans an equal share of the top speed, from a third of the range to the top.
    float wheels = s.idleRpm;
    float share = std::clamp(speed / s.topSpeed, 0.0f, 1.0f) * static_cast<float>(s.gears);
    if (speed > 0.3f) {
        float within = share - std::floor(std::min(share, static_cast<float>(s.gears) - 1e-3f));
        wheels = s.idleRpm + range * (0.3f + 0.7f * within);
    }
    // With the clutch slipping the throttle revs the engine up by itself.
    float revs = s.idleRpm + range * 0.55f * std::clamp(throttle, 0.0f, 1.0f);
    return std::max(wheels, revs);
}

void EngineSound::onEnable() {
    voice_.reset();
    const EngineVoiceTuning* tuning = EngineVoice::find(vehicleClass);
    if (!tuning) return;
    voice_ = std::make_shared<EngineVoice>(*tuning);
    rpm_ = tuning->idleRpm;
    voice_->set(rpm_, 0, volume);
    Audio::backend().playStream(*this, voice_);
}

void EngineSound::onDisable() {
    if (voice_) Audio::backend().stopStream(*this);
}

void EngineSound::update() {
    // A class changed since the engine started (from the console, a copy) starts the new voice.
    if (voice_ && voice_->tuning().name != vehicleClass) onEnable();
    if (!voice_) return;
    const EngineVoiceTuning& s = voice_->tuning();
    float throttle = 0;
    if (auto* v = gameObject().getComponent<DrivenVehicle>()) throttle = v->brake ? 0.0f : std::fabs(std::clamp(v->throttle, -1.0f, 1.0f));
    float dt = static_cast<float>(Time::deltaTime());
    float target = targetRpm(s, throttle, speedOf(gameObject()));
    // Revs rise faster than they fall; the load follows the pedal almost at once.
    float rate = target > rpm_ ? 3.0f : 1.5f;
    rpm_ += (target - rpm_) * (1.0f - std::exp(-dt * rate));
    load_ += (throttle - load_) * (1.0f - std::exp(-dt * 10.0f));
    voice_->set(rpm_, load_, volume);
}

void EngineSound::describe(ClassBuilder<EngineSound>& c) {
    c.field("vehicleClass", &EngineSound::vehicleClass).field("volume", &EngineSound::volume);
}

Rigidbody* ToolSound::carrier() {
    for (GameObject* p = &gameObject(); p; p = p->parent())
        if (auto* rb = p->getComponent<Rigidbody>()) return rb;
    return nullptr;
}

void ToolSound::start() { playing_ = false; }

void ToolSound::update() {
    auto* source = gameObject().getComponent<AudioSource>();
    if (!source) return;
    Rigidbody* rb = carrier();
    float speed = rb ? rb->velocity().length() : 0.0f;
    source->volume = volume * std::clamp(speed / std::max(fullSpeed, 0.1f), 0.0f, 1.0f);
    bool working = speed > 0.3f;
    if (working && !playing_) {
        source->loop = true;
        source->play();
    } else if (!working && playing_) {
        source->stop();
    }
    playing_ = working;
}

void ToolSound::onDisable() {
    if (auto* source = gameObject().getComponent<AudioSource>(); source && playing_) source->stop();
    playing_ = false;
}

void ToolSound::describe(ClassBuilder<ToolSound>& c) {
    c.field("fullSpeed", &ToolSound::fullSpeed).field("volume", &ToolSound::volume);
}

TILLMARK_REGISTER(EngineSound);
TILLMARK_REGISTER(ToolSound);

}  // namespace tillmark
