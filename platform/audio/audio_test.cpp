#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/tone.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/mixed_audio.hpp"
#include "platform/audio/synth.hpp"
#include "platform/audio/vehicle_sound.hpp"
#include "platform/vehicle/drive_input.hpp"
#include "platform/engine/engine.hpp"

namespace tillmark {
namespace {

TEST(Synth, EveryClipIsAudibleWithinRangeAndOfItsLength) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {{"click", 0.01, 0.1},        {"ring", 0.2, 0.8},         {"complete", 0.8, 2.0},
                          {"failed", 0.6, 2.0},        {"engine", 0.9, 1.1},       {"music", 6.0, 20.0},
                          {"tool_blade", 1.0, 3.0},    {"tool_plough", 1.0, 3.0},  {"tool_seeder", 0.5, 2.0},
                          {"tool_water", 1.0, 3.0},    {"tool_sprayer", 0.5, 2.0}, {"harvester_drum", 0.5, 2.0},
                          {"ambient_farm", 8.0, 20.0}};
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

// A vehicle whose pedal the test presses.
class PedalVehicle : public DrivenVehicle {
public:
    static void describe(ClassBuilder<PedalVehicle>&) {}
};
TILLMARK_REGISTER(PedalVehicle);

// Frames of the game with the pedal at `throttle`, the mix of the last second read back.
Heard drive(Engine& engine, MixedAudio& out, PedalVehicle& car, float throttle) {
    car.throttle = throttle;
    const int rate = out.mixer().rate(), frames = 120;
    std::vector<float> last;
    for (int f = 0; f < frames; ++f) {
        engine.frame(1.0 / 60);
        std::vector<float> block(static_cast<std::size_t>(rate / 60));
        out.mixer().mix(block.data(), static_cast<int>(block.size()), 1);
        if (f >= frames - 60) last.insert(last.end(), block.begin(), block.end());
    }
    return listen(last, rate, 15, 500);
}

TEST(EngineSound, PitchAndLoudnessRiseWithTheThrottleForEveryClass) {
    for (const char* cls : {"tractor_small", "tractor", "tractor_big", "harvester"}) {
        Engine engine;
        MixedAudio out(22050);
        Audio::setBackend(&out);
        GameObject& tractor = engine.createObject("Tractor");
        auto& car = tractor.addComponent<PedalVehicle>();
        auto& sound = tractor.addComponent<EngineSound>();
        sound.vehicleClass = cls;
        engine.frame(1.0 / 60);
        ASSERT_TRUE(sound.voice()) << cls;
        Heard idle = drive(engine, out, car, 0);
        Heard full = drive(engine, out, car, 1);
        Heard back = drive(engine, out, car, 0);
        // Idling fires at idle revs: the strongest tone is the firing rate.
        const EngineVoiceTuning& tuning = sound.voice()->tuning();
        double firing = tuning.idleRpm / 60.0 * tuning.cylinders / 2;
        EXPECT_NEAR(idle.frequency, firing, 3) << cls;
        EXPECT_GT(full.frequency, idle.frequency * 1.3) << cls;
        EXPECT_GT(full.rms, idle.rms * 1.3) << cls;
        // Let go, it falls back towards idle.
        EXPECT_LT(back.frequency, full.frequency) << cls;
        EXPECT_LT(back.rms, full.rms) << cls;
        Audio::setBackend(nullptr);
    }
}

TEST(EngineSound, RevsFollowTheRoadThroughTheGearsAndTheThrottleAtRest) {
    const EngineVoiceTuning& s = *EngineVoice::find("tractor");
    struct Case {
        float throttle, speed;
        float lo, hi;  // the revs expected, as a share of idle..max
    };
    const Case cases[] = {
        {0, 0, 0, 0},                   // idling
        {1, 0, 0.5f, 0.6f},             // revved against the clutch
        {0, s.topSpeed, 0.95f, 1.0f},   // rolling at top speed: the engine is turned to full revs
        {0, s.topSpeed * 0.24f, 0.9f, 1.0f},  // near the top of first gear
        {0, s.topSpeed * 0.26f, 0.3f, 0.4f},  // just into second: the revs drop
    };
    for (const Case& c : cases) {
        float share = (EngineSound::targetRpm(s, c.throttle, c.speed) - s.idleRpm) / (s.maxRpm - s.idleRpm);
        EXPECT_GE(share, c.lo - 1e-3f) << c.throttle << " " << c.speed;
        EXPECT_LE(share, c.hi + 1e-3f) << c.throttle << " " << c.speed;
    }
    EXPECT_FALSE(EngineVoice::find("bicycle"));
}

TEST(SoundMixer, LimitsTheSumBelowFullScaleAndFollowsTheListener) {
    SoundMixer mixer(22050);
    std::vector<float> out(22050 * 2);
    // A dozen loud sounds at once would clip a plain sum several times over.
    for (int i = 0; i < 12; ++i) mixer.play(i % 2 ? "complete" : "engine", 1.0f, i % 2 == 0);
    mixer.mix(out.data(), 22050, 2);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, SoundMixer::kCeiling);
    EXPECT_GT(peak, 0.5f);
    EXPECT_LT(mixer.limiterGain(), 0.9f);
    EXPECT_FLOAT_EQ(out[0], out[1]);  // both channels carry the mix

    // One quiet sound alone passes untouched once the limiter has let go.
    SoundMixer quiet(22050);
    quiet.play("engine", 0.5f, true);
    std::vector<float> a(22050);
    quiet.mix(a.data(), 22050, 1);
    EXPECT_FLOAT_EQ(quiet.limiterGain(), 1.0f);
    quiet.setMasterVolume(0.5f);
    std::vector<float> b(22050);
    quiet.mix(b.data(), 22050, 1);  // the loop's second pass: the same samples at half the volume
    for (std::size_t i = 0; i < a.size(); i += 997) EXPECT_NEAR(b[i], a[i] * 0.5f, 1e-4f);
    quiet.setMasterVolume(0);
    quiet.mix(b.data(), 22050, 1);
    EXPECT_EQ(*std::max_element(b.begin(), b.end()), 0.0f);
}

TEST(MixedAudio, SourcesStopWhenTheirObjectGoesAndOneShotsEnd) {
    Engine engine;
    MixedAudio out(22050);
    Audio::setBackend(&out);
    GameObject& o = engine.createObject("Radio");
    auto& src = o.addComponent<AudioSource>();
    src.clip = "music";
    src.loop = true;
    src.play();
    Audio::playOneShot("click");
    std::vector<float> block(22050);
    out.mixer().mix(block.data(), 22050, 1);  // the click is over by now
    src.volume = 0;
    out.refresh();
    out.mixer().mix(block.data(), 22050, 1);
    EXPECT_EQ(*std::max_element(block.begin(), block.end()), 0.0f);  // the source went quiet, the click is gone
    src.volume = 1;
    src.play();
    engine.destroy(o);
    engine.frame(1.0 / 60);
    out.refresh();  // its object is gone: the loop stops
    out.mixer().mix(block.data(), 22050, 1);
    EXPECT_EQ(*std::max_element(block.begin(), block.end()), 0.0f);
    Audio::setBackend(nullptr);
}

}  // namespace
}  // namespace tillmark
