#pragma once
// The game's own mixer: clips and sounds made as they play, summed in floating
// point, then through the listener's volume, a fixed headroom and a limiter
// that rides the gain down before anything reaches full scale. Any thread may
// call it; the sound device's thread calls `mix`.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tillmark {

// A sound made as it plays, one buffer at a time, on the mixer's thread. What
// changes it from the game (an engine's revs) must be safe to set from another
// thread, so streams keep such values in atomics.
class SoundStream {
public:
    virtual ~SoundStream() = default;
    // Adds (does not overwrite) `frames` mono samples at `rate` into `out`.
    virtual void render(float* out, int frames, int rate) = 0;
};

class SoundMixer {
public:
    // Every voice is mixed at this fraction of full scale, so a handful of
    // loud sounds at once still fit before the limiter has work to do.
    static constexpr float kHeadroom = 0.45f;
    // The limiter holds the output's peaks to this.
    static constexpr float kCeiling = 0.89f;

    explicit SoundMixer(int rate);
    int rate() const { return rate_; }
    // Makes every clip the game knows now, so none is synthesised while the
    // device waits for its next buffer.
    void preload();

    // A synthesised clip by name, once or looping; 0 when there is no such clip.
    int play(std::string_view clip, float volume, bool loop);
    int play(std::shared_ptr<SoundStream> stream, float volume);
    void setVolume(int voice, float volume);
    void stop(int voice);
    bool playing(int voice) const;
    void setMasterVolume(float volume);

    // `frames` frames of `channels` interleaved samples, each in -kCeiling..kCeiling.
    void mix(float* out, int frames, int channels);
    // The largest sample `mix` has put out so far, and the gain the limiter holds now.
    float peak() const { return peak_.load(); }
    float limiterGain() const { return gain_; }

private:
    struct Voice {
        int id;
        std::shared_ptr<const std::vector<float>> clip;
        std::shared_ptr<SoundStream> stream;
        std::size_t at = 0;
        float volume;
        bool loop;
    };
    std::shared_ptr<const std::vector<float>> clip(std::string_view name);

    int rate_;
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<const std::vector<float>>, std::less<>> clips_;
    std::vector<Voice> voices_;
    std::vector<float> scratch_, streamScratch_;
    int nextId_ = 1;
    float master_ = 1;
    float gain_ = 1;
    std::atomic<float> peak_{0};
};

}  // namespace tillmark
