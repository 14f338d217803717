#pragma once
// Sound through SDL2_mixer, for the windowed game. The library is opened at
// run time, so headless runs never load it or touch a sound device.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/engine/object.hpp"

namespace tillmark {

class MixerAudio : public AudioBackend {
public:
    // Opens the sound device and synthesises every clip; null with `error`
    // when there is no mixer library or no device.
    static std::unique_ptr<MixerAudio> open(std::string& error);
    ~MixerAudio() override;

    void playOneShot(std::string_view clip, float volume) override;
    void play(const AudioSource& source) override;
    void stop(const AudioSource& source) override;
    void setListenerVolume(float volume) override;
    // Once a frame: playing sources follow their volume; sources gone stop.
    void refresh();

private:
    struct Api;
    struct Chunk;
    struct Playing {
        ObjectId source;
        int channel;
        void* chunk;
    };
    MixerAudio() = default;
    void* chunk(std::string_view name);
    void halt(const Playing& p);

    std::unique_ptr<Api> api_;
    std::map<std::string, std::unique_ptr<Chunk>, std::less<>> chunks_;
    std::vector<Playing> playing_;
};

}  // namespace tillmark
