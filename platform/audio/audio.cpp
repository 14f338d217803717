#include "platform/audio/audio.hpp"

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
}  // namespace

AudioBackend& Audio::backend() { return *g_backend; }
void Audio::setBackend(AudioBackend* b) { g_backend = b ? b : &g_null; }

}  // namespace tillmark
