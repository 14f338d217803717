#pragma once
// Sound through SDL2_mixer, for the windowed game: the library opens the sound
// device and pulls the game's own mix (MixedAudio) through its music hook, so
// every sound passes the mixer's headroom and limiter. The library is opened
// at run time, so headless runs never load it or touch a sound device.
#include <memory>
#include <string>

#include "platform/audio/mixed_audio.hpp"

namespace tillmark {

class MixerAudio : public MixedAudio {
public:
    // Opens the sound device; null with `error` when there is no mixer
    // library or no device.
    static std::unique_ptr<MixerAudio> open(std::string& error);
    ~MixerAudio() override;

private:
    struct Api;
    explicit MixerAudio(int rate);
    static void pull(void* self, unsigned char* stream, int bytes);

    std::unique_ptr<Api> api_;
};

}  // namespace tillmark
