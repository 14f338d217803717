/*
 * Passes an object's sound on to the current backend, remembering in `playing_` whether there is
 * something to stop.
 */
#include "platform/audio/audio_source.hpp"

#include "platform/audio/audio.hpp"

namespace tillmark {

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::play() {
    playing_ = true;
    Audio::backend().play(*this);
}

void AudioSource::stop() {
    // Disabling also stops the source, so a later stop must not reach the backend twice.
    if (!playing_) return;
    playing_ = false;
    Audio::backend().stop(*this);
}

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
    // Volumes multiply: 0.5 scaled by 0.5 plays at 0.25.
    Audio::playOneShot(clipName, volume * volumeScale);
}

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake);
}

TILLMARK_REGISTER(AudioSource);

}  // namespace tillmark
