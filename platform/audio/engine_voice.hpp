#pragma once
// An engine's sound, made as it plays: a firing pulse for each cylinder's
// stroke, whose rate follows the revs, growing louder, sharper and noisier
// with the load on the throttle. One voice per vehicle class.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/sound_mixer.hpp"

namespace tillmark {

struct EngineVoiceTuning {
    const char* name;
    int cylinders;
    float idleRpm, maxRpm;
    float topSpeed;    // metres a second in the top gear at full revs
    int gears;
    float brightness;  // how far the load opens the tone up, 0..1
    float whine;       // a turbo's or a threshing drum's whine over the firing
};

class EngineVoice : public SoundStream {
public:
    explicit EngineVoice(const EngineVoiceTuning& tuning);
    // "tractor_small", "tractor", "tractor_big", "harvester"; null for others.
    static const EngineVoiceTuning* find(const std::string& vehicleClass);
    const EngineVoiceTuning& tuning() const { return tuning_; }

    // From the game: revs a minute, throttle load 0..1, loudness 0..1.
    void set(float rpm, float load, float gain);
    void render(float* out, int frames, int rate) override;

private:
    EngineVoiceTuning tuning_;
    std::atomic<float> rpm_, load_, gain_{1};
    // The mixer thread's own state.
    float rpmNow_, loadNow_, gainNow_ = 0;
    double phase_ = 0;
    float low_ = 0, noiseLow_ = 0, dcIn_ = 0, dcOut_ = 0;
    std::uint32_t noise_ = 12345;
};

}  // namespace tillmark
