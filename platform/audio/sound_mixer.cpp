/*
 * Sums the voices into one mono buffer, applies master volume, headroom and limiter, and copies
 * the result to every channel. The play calls add voices and hand out ids; mix advances them and
 * removes finished clips, while streams stay until stop. One lock is held through the whole mix,
 * so a stream's render must not call back into the mixer's locking methods.
 */
#include "platform/audio/sound_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/synth.hpp"

namespace tillmark {

SoundMixer::SoundMixer(int rate) : rate_(std::max(rate, 8000)) {}

// Callers already hold lock_, which is not recursive, so this takes no lock. A name without
// samples yields null and is not cached, so no voice ever holds an empty clip.
std::shared_ptr<const std::vector<float>> SoundMixer::clip(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    auto samples = std::make_shared<const std::vector<float>>(Synth::clip(std::string(name), rate_));
    if (samples->empty()) return nullptr;
    clips_.emplace(std::string(name), samples);
    return samples;
}

void SoundMixer::preload() {
    std::lock_guard<std::mutex> hold(lock_);
    for (const std::string& name : Synth::names()) clip(name);
}

int SoundMixer::play(std::string_view name, float volume, bool loop) {
    std::lock_guard<std::mutex> hold(lock_);
    auto samples = clip(name);
    if (!samples) return 0;
    voices_.push_back({nextId_, samples, nullptr, 0, std::clamp(volume, 0.0f, 1.0f), loop});
    // Ids start at 1, which leaves 0 to mean that nothing was started.
    return nextId_++;
}

int SoundMixer::play(std::shared_ptr<SoundStream> stream, float volume) {
    if (!stream) return 0;
    std::lock_guard<std::mutex> hold(lock_);
    voices_.push_back({nextId_, nullptr, std::move(stream), 0, std::clamp(volume, 0.0f, 1.0f), true});
    return nextId_++;
}

void SoundMixer::setVolume(int voice, float volume) {
    std::lock_guard<std::mutex> hold(lock_);
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = std::clamp(volume, 0.0f, 1.0f);
}

void SoundMixer::stop(int voice) {
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

bool SoundMixer::playing(int voice) const {
    std::lock_guard<std::mutex> hold(lock_);
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void SoundMixer::setMasterVolume(float volume) {
    std::lock_guard<std::mutex> hold(lock_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

void SoundMixer::mix(float* out, int frames, int channels) {
    std::lock_guard<std::mutex> hold(lock_);
    std::size_t n = static_cast<std::size_t>(std::max(frames, 0));
    scratch_.assign(n, 0.0f);
    for (Voice& v : voices_) {
        if (v.stream) {
            // render adds to its buffer, so it must start from zeros; a separate buffer lets the
            // voice's volume scale this stream alone.
            streamScratch_.assign(n, 0.0f);
            v.stream->render(streamScratch_.data(), frames, rate_);
            for (std::size_t i = 0; i < n; ++i) scratch_[i] += streamScratch_[i] * v.volume;
            continue;
        }
        const std::vector<float>& s = *v.clip;
        for (std::size_t i = 0; i < n; ++i) {
            // Wrapping waits until another sample is needed; index 0 is valid because clips are
            // never empty.
            if (v.at >= s.size()) {
                if (!v.loop) break;
                v.at = 0;
            }
            scratch_[i] += s[v.at++] * v.volume;
        }
    }
    // Streams have no clip, so v.stream is tested before v.clip is read.
    std::erase_if(voices_, [](const Voice& v) { return !v.stream && !v.loop && v.at >= v.clip->size(); });
    // The limiter: the gain drops at once to keep a peak under the ceiling and
    // comes back over a quarter of a second, so it never clips and never pumps
    // on a single click.
    const float release = 1.0f - std::exp(-1.0f / (0.25f * static_cast<float>(rate_)));
    float gain = gain_, loudest = peak_.load();
    for (std::size_t i = 0; i < n; ++i) {
        float x = scratch_[i] * master_ * kHeadroom;
        // Three full-scale voices in step at full master volume give x = 1.35, so a gain of 1
        // falls to 0.89 / 1.35, about 0.66.
        float need = std::fabs(x) * gain > kCeiling ? kCeiling / std::fabs(x) : gain;
        gain = need < gain ? need : gain + (1.0f - gain) * release;
        // The release step can lift gain slightly past what this sample allows; the clamp catches
        // that.
        float y = std::clamp(x * gain, -kCeiling, kCeiling);
        loudest = std::max(loudest, std::fabs(y));
        for (int c = 0; c < channels; ++c) out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = y;
    }
    gain_ = gain;
    peak_.store(loudest);
}

}  // namespace tillmark
