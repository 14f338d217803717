#include "platform/audio/engine_voice.hpp"

#include <algorithm>
#include <cmath>

namespace tillmark {

namespace {
constexpr double kTau = 6.283185307179586;
const EngineVoiceTuning kVoices[] = {
    {"tractor_small", 3, 900, 2600, 8.5f, 4, 0.8f, 0.0f},
    {"tractor", 4, 800, 2300, 9.0f, 4, 0.7f, 0.02f},
    {"tractor_big", 6, 700, 2100, 10.0f, 5, 0.6f, 0.05f},
    {"harvester", 6, 750, 2200, 7.0f, 3, 0.5f, 0.08f},
};
}  // namespace

const EngineVoiceTuning* EngineVoice::find(const std::string& vehicleClass) {
    for (const EngineVoiceTuning& s : kVoices)
        if (vehicleClass == s.name) return &s;
    return nullptr;
}

EngineVoice::EngineVoice(const EngineVoiceTuning& tuning)
    : tuning_(tuning), rpm_(tuning.idleRpm), load_(0), rpmNow_(tuning.idleRpm), loadNow_(0) {}

void EngineVoice::set(float rpm, float load, float gain) {
    rpm_.store(std::clamp(rpm, tuning_.idleRpm * 0.5f, tuning_.maxRpm * 1.2f));
    load_.store(std::clamp(load, 0.0f, 1.0f));
    gain_.store(std::clamp(gain, 0.0f, 1.0f));
}

void EngineVoice::render(float* out, int frames, int rate) {
    const float rpmTarget = rpm_.load(), loadTarget = load_.load(), gainTarget = gain_.load();
    // Changes from the game arrive once a frame; they glide over about 40 ms
    // so the pitch never steps.
    const float glide = 1.0f - std::exp(-1.0f / (0.04f * static_cast<float>(rate)));
    const float cylinders = static_cast<float>(tuning_.cylinders);
    for (int i = 0; i < frames; ++i) {
        rpmNow_ += (rpmTarget - rpmNow_) * glide;
        loadNow_ += (loadTarget - loadNow_) * glide;
        gainNow_ += (gainTarget - gainNow_) * glide;
        float revs = std::clamp((rpmNow_ - tuning_.idleRpm) / (tuning_.maxRpm - tuning_.idleRpm), 0.0f, 1.0f);
        // A four-stroke fires each cylinder every second turn.
        double firing = rpmNow_ / 60.0 * cylinders * 0.5;
        phase_ += firing / rate;
        phase_ -= std::floor(phase_);
        float p = static_cast<float>(phase_);
        // The firing itself: a sharp knock that dies away before the next.
        float sharp = 7.0f + 9.0f * loadNow_;
        float knock = std::exp(-p * sharp) - (1.0f - std::exp(-sharp)) / sharp;
        float body = std::sin(static_cast<float>(kTau) * p);
        noise_ = noise_ * 1664525u + 1013904223u;
        float white = static_cast<float>(noise_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
        noiseLow_ += (white - noiseLow_) * 0.25f;
        float combustion = noiseLow_ * std::exp(-p * 5.0f) * (0.15f + 0.6f * loadNow_);
        float whine = tuning_.whine * revs * std::sin(static_cast<float>(kTau) * p * 7.0f);
        float raw = 0.6f * body + 0.5f * knock + combustion + whine;
        // The exhaust and the bonnet dull the sound; load opens it up.
        float cutoff = 250.0f + 2600.0f * tuning_.brightness * (0.3f * revs + 0.7f * loadNow_);
        float k = 1.0f - std::exp(-static_cast<float>(kTau) * cutoff / static_cast<float>(rate));
        low_ += (raw - low_) * k;
        // No steady offset reaches the speaker.
        float y = low_ - dcIn_ + 0.995f * dcOut_;
        dcIn_ = low_;
        dcOut_ = y;
        float loudness = (0.3f + 0.45f * loadNow_ + 0.25f * revs) * gainNow_;
        out[i] += y * loudness;
    }
}

}  // namespace tillmark
