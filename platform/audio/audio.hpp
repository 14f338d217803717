#pragma once
// Sound output. Headless runs keep the null backend: every call is accepted and
// nothing is heard. The windowed game installs the mixer backend at start-up.
#include <memory>
#include <string_view>

namespace tillmark {

class AudioSource;
class Component;
class SoundStream;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Plays a named clip once, on top of whatever is playing.
    virtual void playOneShot(std::string_view clip, float volume) = 0;
    // A source's own clip, looping when the source loops, until stopped.
    virtual void play(const AudioSource& source) = 0;
    virtual void stop(const AudioSource& source) = 0;
    virtual void setListenerVolume(float volume) = 0;
    // A sound made as it plays (an engine), heard until its owner stops it;
    // a backend without a mixer hears nothing.
    virtual void playStream(const Component& owner, std::shared_ptr<SoundStream> stream) {
        (void)owner;
        (void)stream;
    }
    virtual void stopStream(const Component& owner) { (void)owner; }
};

namespace Audio {
AudioBackend& backend();
void setBackend(AudioBackend* backend);  // nullptr restores the null backend
inline void playOneShot(std::string_view clip, float volume = 1.0f) { backend().playOneShot(clip, volume); }
}  // namespace Audio

// The global volume every sound passes through, 0..1.
namespace AudioListener {
float volume();
void setVolume(float volume);
}  // namespace AudioListener

}  // namespace tillmark
