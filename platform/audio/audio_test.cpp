#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/synth.hpp"
#include "platform/engine/engine.hpp"

namespace tillmark {
namespace {

TEST(Synth, EveryClipIsAudibleWithinRangeAndOfItsLength) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {{"click", 0.01, 0.1},    {"ring", 0.2, 0.8},   {"complete", 0.8, 2.0},
                          {"failed", 0.6, 2.0},    {"engine", 0.9, 1.1}, {"music", 6.0, 20.0}};
    const int rate = 22050;
    for (const Case& c : cases) {
        std::vector<float> s = Synth::clip(c.name, rate);
        double seconds = static_cast<double>(s.size()) / rate;
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        double energy = 0;
        for (float v : s) {
            EXPECT_LE(std::fabs(v), 1.0f) << c.name;
            energy += static_cast<double>(v) * v;
        }
        EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 0.02) << c.name;
    }
    EXPECT_TRUE(Synth::clip("applause", rate).empty());
    EXPECT_EQ(Synth::clip("click", 44100).size(), 2 * Synth::clip("click", 22050).size());
}

TEST(Synth, LoopsMeetThemselvesWithoutAClick) {
    for (const std::string& name : Synth::names()) {
        if (!Synth::loops(name)) continue;
        std::vector<float> s = Synth::clip(name, 44100);
        float largest = 0;
        for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
        // From the last sample back to the first is no bigger a step than any inside.
        EXPECT_LE(std::fabs(s.front() - s.back()), largest) << name;
    }
    EXPECT_TRUE(Synth::loops("engine"));
    EXPECT_FALSE(Synth::loops("click"));
}

// Records what reaches the sound output.
class RecordingAudio : public AudioBackend {
public:
    std::vector<std::string> calls;
    float listener = -1;
    void playOneShot(std::string_view clip, float volume) override {
        calls.push_back("once " + std::string(clip) + " " + std::to_string(static_cast<int>(volume * 100)));
    }
    void play(const AudioSource& s) override { calls.push_back("play " + s.clip + (s.loop ? " loop" : "")); }
    void stop(const AudioSource& s) override { calls.push_back("stop " + s.clip); }
    void setListenerVolume(float v) override { listener = v; }
};

TEST(Audio, SourcesAndTheListenerVolumeReachTheBackend) {
    Engine engine;
    RecordingAudio out;
    AudioListener::setVolume(0.5f);
    Audio::setBackend(&out);
    EXPECT_FLOAT_EQ(out.listener, 0.5f);  // a new backend hears the current volume
    AudioListener::setVolume(3);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    {
        GameObject& o = engine.createObject("Tractor");
        auto& src = o.addComponent<AudioSource>();
        src.clip = "engine";
        src.loop = true;
        src.volume = 0.5f;
        src.play();
        src.playOneShot("click", 0.5f);
        o.setActive(false);  // a source switched off stops
        src.stop();          // already stopped: nothing more
    }
    EXPECT_EQ(out.calls, (std::vector<std::string>{"play engine loop", "once click 25", "stop engine"}));
}

}  // namespace
}  // namespace tillmark
