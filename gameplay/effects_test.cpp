/*
 * Runs the effect scripts in a real engine, frame by frame, and reads back the lights, transforms,
 * particles and materials they write. The fixture supplies the engine and a preference store of
 * its own, and a second fixture adds a curve controller with one material. Scripts that go by time
 * are stepped with a chosen frame length, so that the clock at each check is known. Where a script
 * could pass by doing nothing, the starting value is picked to differ from the expected one.
 */
#include "gameplay/effects.hpp"

#include <gtest/gtest.h>

#include "core/keys.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

// Prefs holds a bare pointer to the store. The members exist before the constructor body sets it
// and outlive the destructor body that clears it, so Prefs is not left pointing at a store that is
// gone.
class EffectsTest : public ::testing::Test {
protected:
    EffectsTest() { Prefs::setStore(&store); }
    ~EffectsTest() override { Prefs::setStore(nullptr); }
    void frames(int n, double dt = 1.0 / 30) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    Light& light(const std::string& name, const std::string& tag, bool on) {
        GameObject& o = engine.createObject(name);
        o.setTag(tag);
        Light& l = o.addComponent<Light>();
        l.setEnabled(on);
        return l;
    }
    PrefsStore store{""};
    Engine engine;
};

TEST(LightSwitch, AlternatesTheHeadlightsAndTheSun) {
    struct Case {
        bool first, second;         // headlights before the press
        bool firstAfter, secondAfter;
        float sun;                  // set by the second headlight
    };
    const Case cases[] = {
        {true, true, false, false, 0.6f},  // both on: both off, sun up
        {false, false, true, true, 0.0f},  // both off: both on, sun down
        {true, false, false, true, 0.0f},  // they swap; the second one decides
        {false, true, true, false, 0.6f},
    };
    // An engine for each case: the switch searches by tag and stops at two headlights, so lights
    // left from an earlier case would be picked up instead.
    for (const Case& c : cases) {
        Engine e;
        PrefsStore s("");
        Light* lights[2];
        for (int i = 0; i < 2; ++i) {
            GameObject& o = e.createObject("Head" + std::to_string(i));
            o.setTag("Spotlight");
            lights[i] = &o.addComponent<Light>();
            lights[i]->setEnabled(i == 0 ? c.first : c.second);
        }
        GameObject& sunObject = e.createObject("Sun");
        sunObject.setTag("dir");
        Light& sun = sunObject.addComponent<Light>();
        // Neither 0.6 nor 0, so both results show that the switch wrote the sun.
        sun.intensity = 0.3f;
        e.createObject("Switch").addComponent<LightSwitch>().Switch();
        EXPECT_EQ(lights[0]->isOn(), c.firstAfter);
        EXPECT_EQ(lights[1]->isOn(), c.secondAfter);
        EXPECT_FLOAT_EQ(sun.intensity, c.sun);
    }
}

TEST_F(EffectsTest, TheBlinkingLightIsAtTwoInEverySecondHalfSecond) {
    Light& red = light("Beacon", "Untagged", true);
    // Any value but 0 and 2 will do: the 0 after the first frame must then come from start().
    red.intensity = 5;
    auto& blink = engine.createObject("Blinker").addComponent<lightstimerusing>();
    blink.lights = {&red};
    const double dt = 0.05;
    frames(1, dt);  // the first frame starts the blinking
    EXPECT_EQ(red.intensity, 0);
    // Seconds after the first frame, and the intensity then.
    const std::pair<double, float> samples[] = {{0.2, 0}, {0.7, 2}, {1.2, 0}, {1.7, 2}, {2.2, 0}, {3.7, 2}};
    double at = 0;
    for (auto [when, want] : samples) {
        // Rounded, because 0.7 - 0.2 over 0.05 can come out just under 10 and a plain cast would
        // run 9 frames.
        frames(static_cast<int>(std::lround((when - at) / dt)), dt);
        at = when;
        EXPECT_EQ(red.intensity, want) << "at " << when << " s";
    }
    // Frozen time freezes the blinking.
    engine.setTimeScale(0);
    // These frames add up to 1.5 s. With time running they would carry the blinking from 3.7 to
    // 5.2 s, where the light is at 0.
    frames(30, dt);
    EXPECT_EQ(red.intensity, 2);
}

TEST_F(EffectsTest, TheFieldSpinnerTurnsOnlyDuringFieldWork) {
    GameObject& o = engine.createObject("Reel");
    o.addComponent<rotationsss>();
    // Any stage other than 200 leaves the reel still.
    Prefs::setInt(keys::allfollow, 100);
    frames(3);
    EXPECT_NEAR(o.transform().localEulerAngles().x, 0, 1e-3);
    Prefs::setInt(keys::allfollow, 200);
    frames(1);
    // 200 degrees about X reads back as 160 with Y and Z turned half round.
    Quat want = Quat::angleAxis(200, {1, 0, 0});
    // A quaternion and its negative are the same turn, so the sign of the dot product is dropped;
    // near 1 means the two rotations agree.
    EXPECT_GT(std::fabs(Quat::dot(o.transform().localRotation(), want)), 0.9999f);
}

TEST_F(EffectsTest, SpinnersTurnByFixedAmountsPerFrameWhateverTheFrameTime) {
    GameObject& fan = engine.createObject("Fan");
    fan.addComponent<fanrotat>();
    GameObject& arrow = engine.createObject("Arrow");
    auto& r = arrow.addComponent<Rotatearrow>();
    r.yaxis = 5;
    // Two frames of very different length: were the step scaled by time, the fan would not end at
    // 2 x 200 = 400 degrees, nor the arrow at 2 x 5 = 10.
    frames(1, 0.01);
    frames(1, 0.2);
    EXPECT_NEAR(fan.transform().localEulerAngles().z, 40, 1e-3);  // 400 degrees
    EXPECT_NEAR(arrow.transform().localEulerAngles().y, 10, 1e-3);
}

TEST_F(EffectsTest, TheSliderPingPongsThirtyUnitsOnTheGameClock) {
    GameObject& o = engine.createObject("Slider");
    o.transform().setLocalPosition({4, 1, 2});
    auto& s = o.addComponent<TOGGLINGBACKANDFORTH>();
    // At 20 units a second, 0.5 s gives 10 units from the starting x of 4, so 14.
    frames(10, 0.05);  // clock 0.5 s
    EXPECT_FLOAT_EQ(s.min, 4);
    EXPECT_FLOAT_EQ(s.max, 34);
    EXPECT_NEAR(o.transform().localPosition().x, 14, 1e-3);
    // 40 is 10 past the far end, so the slider is 20 from its start on the way back: 4 + 20 = 24.
    frames(30, 0.05);  // clock 2 s: 40 units along a 30-unit ping-pong
    EXPECT_NEAR(o.transform().localPosition().x, 24, 1e-3);
    EXPECT_EQ(o.transform().localPosition().y, 1);
    EXPECT_EQ(o.transform().localPosition().z, 2);
}

TEST_F(EffectsTest, SmokeFollowsTheRevs) {
    GameObject& pipe = engine.createObject("Exhaust");
    auto& ps = pipe.addComponent<ParticleSystem>();
    auto& smoke = pipe.addComponent<smokeParticles>();
    smoke.exhaust = &ps;
    smoke.exhaustRate = 4;
    smoke.engineRevs = 2.5f;
    frames(1);
    EXPECT_FLOAT_EQ(ps.rateOverTime, 10);
}

TEST_F(EffectsTest, TheRaceClipPlaysAtFiveTimesItsSpeed) {
    GameObject& bike = engine.createObject("Bike");
    auto& anim = bike.addComponent<Animation>();
    anim.playAutomatically = false;
    AnimationClip clip;
    clip.name = animatiospeedd::kClip;
    anim.clips = {clip};
    // The script sits on the bike itself, so bike0 and its own Animation are one: it sets the
    // speed through the first and starts playing through the second. With playAutomatically off,
    // the playing seen below comes from the script.
    bike.addComponent<animatiospeedd>().bike0 = &anim;
    frames(1);
    ASSERT_NE(anim[animatiospeedd::kClip], nullptr);
    EXPECT_EQ(anim[animatiospeedd::kClip]->speed, 5);
    EXPECT_TRUE(anim.isPlaying(animatiospeedd::kClip));
}

class CurvedControlsTest : public EffectsTest {
protected:
    // The test and the script share one material, so what the script writes can be read back
    // through mat.
    CurvedControlsTest() {
        mat = std::make_shared<Material>();
        curved = &engine.createObject("Curve").addComponent<CurvedControls>();
        curved->Mats = {mat};
    }
    float written(const char* property, bool y = true) const {
        Vec4 v = mat->getVector(property);
        return y ? v.y : v.x;
    }
    std::shared_ptr<Material> mat;
    CurvedControls* curved;
};

TEST_F(CurvedControlsTest, TheSecondWaveScrollsAndWrapsEveryFrame) {
    curved->Offset_l2 = {0.3f, 0.99f};
    curved->Offset_a2 = {0.4f, 0.003f};
    // The first frame takes l2.y to 1.01, which wraps to 0, and a2.y to -0.002, which wraps to 1.
    // The next frame steps on from those ends to 0.02 and 0.995.
    frames(1);
    EXPECT_FLOAT_EQ(written("_QOffset_l2"), 0);
    EXPECT_FLOAT_EQ(written("_QOffset_a2"), 1);
    EXPECT_FLOAT_EQ(written("_QOffset_l2", false), 0.3f);
    frames(1);
    EXPECT_FLOAT_EQ(written("_QOffset_l2"), 0.02f);
    EXPECT_FLOAT_EQ(written("_QOffset_a2"), 0.995f);
    EXPECT_EQ(mat->getVector("_QOffset_l2").z, 0);
}

TEST_F(CurvedControlsTest, TheBendIsHeldBackOnlyWhenTurnedTheOtherWayPastTwo) {
    struct Case {
        bool direcao;
        float cpx;
        bool written;
    };
    const Case cases[] = {{true, 5, true}, {false, 1.9f, true}, {false, 2, false}, {false, 3, false}};
    for (const Case& c : cases) {
        // The material keeps its values between cases, so both vectors are cleared to make a
        // skipped write show as 0.
        mat->setVector("_QOffset_cp", {});
        mat->setVector("_QOffset_a2", {});
        curved->direcao = c.direcao;
        curved->Offset_cp = {c.cpx, 0.5f};
        curved->Offset_a2 = {0.7f, 0.5f};
        // Called directly because a frame would run start(), which sets direcao to true, and would
        // scroll the second wave.
        curved->ShaderControls();
        EXPECT_EQ(written("_QOffset_cp", false) == c.cpx, c.written) << c.direcao << " " << c.cpx;
        EXPECT_FLOAT_EQ(written("_QOffset_a2", false), 0.7f);
    }
}

TEST_F(CurvedControlsTest, CurvedStartBendsOnceAndBattleShaderFlattensAtOnce) {
    frames(1);
    EXPECT_TRUE(curved->direcao);
    curved->CurvedStart();
    EXPECT_EQ(curved->Offset_cp.y, -1);
    EXPECT_EQ(curved->Offset_a1.y, -1);
    EXPECT_EQ(curved->Offset_l1.y, -1);
    // A value CurvedStart would not set, so a second bend would show as -1.
    curved->Offset_a1.y = -0.5f;
    curved->CurvedStart();  // the bend is no longer 0: nothing changes
    EXPECT_EQ(curved->Offset_a1.y, -0.5f);
    curved->Offset_cp = {0.2f, -1};
    // No frame follows: the zeros read below were written by the call itself.
    curved->BattleShader();
    EXPECT_EQ(mat->getVector("_QOffset_cp"), (Vec4{}));
    EXPECT_EQ(mat->getVector("_QOffset_a1"), (Vec4{}));
    EXPECT_EQ(curved->Offset_cp, (Vec2{}));
}

TEST_F(CurvedControlsTest, MudarDirecaoDecidesAfterFifteenSeconds) {
    frames(1);
    int flips = 0;
    for (int run = 0; run < 40; ++run) {
        bool before = curved->direcao;
        curved->startSequence(curved->MudarDirecao());
        // 14 s is short of the 15 s wait, and the 11 frames after it bring the run to 15.1 s. Each
        // run is thus over before the next begins, and no two sequences flip direcao together.
        frames(14 * 10, 0.1);
        EXPECT_EQ(curved->direcao, before);
        frames(11, 0.1);
        flips += curved->direcao != before;
    }
    // Heads or tails: some flips and some not in forty tries.
    EXPECT_GT(flips, 5);
    // Wide bounds around the expected 20 keep a fair coin from failing the test by chance.
    EXPECT_LT(flips, 35);
}

}  // namespace
}  // namespace tillmark
