#pragma once
// The sound backend over the game's own mixer: sources, one-shots, streams
// and the listener's volume become the mixer's voices. The window feeds the
// mixer to the sound device; a test reads it straight.
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/sound_mixer.hpp"
#include "platform/engine/object.hpp"

namespace tillmark {

class MixedAudio : public AudioBackend {
public:
    explicit MixedAudio(int rate) : mixer_(rate) {}
    SoundMixer& mixer() { return mixer_; }

    void playOneShot(std::string_view clip, float volume) override;
    void play(const AudioSource& source) override;
    void stop(const AudioSource& source) override;
    void setListenerVolume(float volume) override { mixer_.setMasterVolume(volume); }
    void playStream(const Component& owner, std::shared_ptr<SoundStream> stream) override;
    void stopStream(const Component& owner) override;
    // Once a frame: playing sources follow their volume; those gone, or whose
    // sound has ended, are let go.
    void refresh();

private:
    struct Playing {
        ObjectId owner;
        int voice;
        bool source;  // an AudioSource's clip, else a stream
    };
    void drop(ObjectId owner);

    SoundMixer mixer_;
    std::vector<Playing> playing_;
};

}  // namespace tillmark
