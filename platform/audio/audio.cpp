/*
 * Routes sound calls to the installed backend and keeps it, with the listener volume, in the
 * current engine's state, so a volume set earlier also reaches a backend installed later.
 */
#include "platform/audio/audio.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"

namespace tillmark {

namespace {
class NullAudio : public AudioBackend {
public:
    void playOneShot(std::string_view, float) override {}
    void play(const AudioSource&) override {}
    void stop(const AudioSource&) override {}
    void setListenerVolume(float) override {}
};
NullAudio g_null;  // holds nothing: one serves every run

struct Output {
    AudioBackend* backend = &g_null;
    float listenerVolume = 1;
};
Output& output() { return Engine::current().state<Output>(); }
}  // namespace

AudioBackend& Audio::backend() { return *output().backend; }

void Audio::setBackend(AudioBackend* b) {
    Output& o = output();
    // Never left null, so callers can use the backend unchecked.
    o.backend = b ? b : &g_null;
    o.backend->setListenerVolume(o.listenerVolume);
}

float AudioListener::volume() { return output().listenerVolume; }

void AudioListener::setVolume(float v) {
    Output& o = output();
    // Out-of-range volumes are pulled in: 3 becomes 1, -1 becomes 0.
    o.listenerVolume = std::clamp(v, 0.0f, 1.0f);
    o.backend->setListenerVolume(o.listenerVolume);
}

}  // namespace tillmark
