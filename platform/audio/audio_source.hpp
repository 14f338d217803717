#pragma once
// A sound emitter on an object: one clip, its volume, looping, and one-shots.
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class AudioSource : public Component {
public:
    std::string clip;  // name of a clip the audio backend synthesises
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    void play();
    void stop();
    void playOneShot(const std::string& clipName, float volumeScale = 1);
    bool isPlaying() const { return playing_; }
    void awake() override;
    void onDisable() override { stop(); }
    static void describe(ClassBuilder<AudioSource>& c);

private:
    bool playing_ = false;
};

}  // namespace tillmark
