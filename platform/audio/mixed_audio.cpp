/*
 * Keeps at most one mixer voice per owner id. Starting a source or stream first drops what that
 * owner was playing, then records the new voice unless the mixer answered 0. playing_ has no lock
 * of its own, so these calls belong on one thread.
 */
#include "platform/audio/mixed_audio.hpp"

#include <algorithm>

#include "platform/audio/audio_source.hpp"

namespace tillmark {

void MixedAudio::playOneShot(std::string_view clip, float volume) { mixer_.play(clip, volume, false); }

void MixedAudio::drop(ObjectId owner) {
    std::erase_if(playing_, [&](const Playing& p) {
        if (p.owner != owner) return false;
        mixer_.stop(p.voice);
        return true;
    });
}

void MixedAudio::play(const AudioSource& source) {
    drop(source.id());
    if (int v = mixer_.play(source.clip, source.volume, source.loop)) playing_.push_back({source.id(), v, true});
}

void MixedAudio::stop(const AudioSource& source) { drop(source.id()); }

void MixedAudio::playStream(const Component& owner, std::shared_ptr<SoundStream> stream) {
    drop(owner.id());
    if (int v = mixer_.play(std::move(stream), 1.0f)) playing_.push_back({owner.id(), v, false});
}

void MixedAudio::stopStream(const Component& owner) { drop(owner.id()); }

void MixedAudio::refresh() {
    std::erase_if(playing_, [&](const Playing& p) {
        Object* o = Object::resolve(p.owner);
        if (!o || !mixer_.playing(p.voice)) {
            // A sound that ended by itself has no voice left to stop; for a vanished owner this
            // silences a loop or stream that would otherwise run on.
            mixer_.stop(p.voice);
            return true;
        }
        if (p.source) mixer_.setVolume(p.voice, static_cast<AudioSource*>(o)->volume);
        return false;
    });
}

}  // namespace tillmark
