/*
 * Loads scenes into a GameHost and checks what reaches a recording audio backend. The fixture puts
 * the recorder in place before a scene is loaded, and load() runs one frame afterwards so the
 * scripts get their first updates. The tests then compare the recorder's counts by clip name and
 * the volume on the live music source.
 */
#include "frontend/sound.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/keys.hpp"
#include "platform/audio/audio.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

// Hears what the game plays.
class Recorder : public AudioBackend {
public:
    std::map<std::string, int> oneShots;
    std::map<std::string, int> started;
    // Starts less stops, so 1 means one tune is sounding now, however many were started.
    int playing = 0;
    void playOneShot(std::string_view clip, float) override { ++oneShots[std::string(clip)]; }
    void play(const AudioSource& s) override {
        ++started[s.clip];
        ++playing;
    }
    void stop(const AudioSource&) override { --playing; }
    void setListenerVolume(float) override {}
};

class SoundTest : public ::testing::Test {
protected:
    SoundTest() { Audio::setBackend(&recorder); }
    // The backend is cleared before the members go; recorder is declared before host and so
    // outlives it.
    ~SoundTest() override { Audio::setBackend(nullptr); }
    void load(const std::string& scene) {
        ASSERT_TRUE(host.loadNow(scene));
        host.engine().frame(1.0 / 60);
    }
    // Gives -1 without a singleton or a music player, a value no expected volume can match.
    float musicVolume() {
        Bgsoundscript* s = Bgsoundscript::Instance();
        GameObject* music = s ? s->bgs.get() : nullptr;
        return music ? music->getComponent<AudioSource>()->volume : -1;
    }
    // A rejected duplicate may still be in the list awaiting destruction, so such objects are not
    // counted.
    int singletons() {
        int n = 0;
        for (auto& o : host.engine().objects())
            if (!o->pendingDestroy() && o->getComponent<Bgsoundscript>()) ++n;
        return n;
    }
    Recorder recorder;
    GameHost host{{"", "", 1, {}}};
};

TEST_F(SoundTest, TheMusicStartsWithTheFirstSceneAndPlaysOnAtEachScenesVolume) {
    load("Splash");
    Bgsoundscript* first = Bgsoundscript::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(recorder.started["music"], 1);
    EXPECT_EQ(recorder.playing, 1);
    EXPECT_FLOAT_EQ(musicVolume(), 1);  // the splash leaves it as it is
    Prefs::setFloat(keys::soundslider, 0.4f);
    struct Step {
        const char* scene;
        float volume;
    };
    // "nxt" and the closing "Splash" set no volume, so they expect the one from the row before.
    const Step steps[] = {{"MainMenu", 0.4f}, {"Loading", 0.2f}, {"nxt", 0.2f}, {"GamePlay", 0.4f}, {"Splash", 0.4f}};
    for (const Step& s : steps) {
        load(s.scene);
        host.engine().frame(1.0 / 60);
        EXPECT_EQ(Bgsoundscript::Instance(), first) << s.scene;
        EXPECT_EQ(singletons(), 1) << s.scene << ": the scene's own copy is gone";
        EXPECT_FLOAT_EQ(musicVolume(), s.volume) << s.scene;
    }
    EXPECT_EQ(recorder.started["music"], 1);  // one tune from the start, never restarted
    EXPECT_EQ(recorder.playing, 1);
}

TEST_F(SoundTest, EachOperationPlaysItsClipOnce) {
    load("MainMenu");
    Bgsoundscript& s = *Bgsoundscript::Instance();
    struct Case {
        void (Bgsoundscript::*play)();
        const char* clip;
    };
    const Case cases[] = {
        {&Bgsoundscript::clicksoundplay, "click"},         {&Bgsoundscript::ringclickplayed, "ring"},
        {&Bgsoundscript::completedsoundplayed, "complete"}, {&Bgsoundscript::failedsoundplayed, "failed"},
    };
    for (const Case& c : cases) {
        // Compared with the count before, since loading the scene or an earlier case may already
        // have played the clip.
        int before = recorder.oneShots[c.clip];
        (s.*c.play)();
        EXPECT_EQ(recorder.oneShots[c.clip], before + 1) << c.clip;
    }
}

}  // namespace
}  // namespace tillmark
