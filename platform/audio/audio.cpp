#include "platform/audio/audio.hpp"

#include <algorithm>

namespace tillmark {

namespace {
class NullAudio : public AudioBackend {
public:
    void playOneShot(std::string_view, float) override {}
    void play(const AudioSource&) override {}
    void stop(const AudioSource&) override {}
    void setListenerVolume(float) override {}
};
NullAudio g_null;
AudioBackend* g_backend = &g_null;
float g_listenerVolume = 1;
}  // namespace

AudioBackend& Audio::backend() { return *g_backend; }

void Audio::setBackend(AudioBackend* b) {
    g_backend = b ? b : &g_null;
    g_backend->setListenerVolume(g_listenerVolume);
}

float AudioListener::volume() { return g_listenerVolume; }

void AudioListener::setVolume(float v) {
    g_listenerVolume = std::clamp(v, 0.0f, 1.0f);
    g_backend->setListenerVolume(g_listenerVolume);
}

}  // namespace tillmark
