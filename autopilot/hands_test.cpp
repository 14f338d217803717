/*
 * Checks that queued finger input really works a steering wheel, a pedal and a button built in a
 * small scene. Each test asks the hands for a gesture, runs a frame so the engine takes the input,
 * then reads the control's own state. The gesture has to come before the frame, since the controls
 * change only when the engine runs.
 */
#include "autopilot/hands.hpp"

#include <gtest/gtest.h>

#include "gameplay/drive_controllers.hpp"
#include "gameplay/steering.hpp"
#include "platform/host/game_host.hpp"

namespace tillmark::autopilot {
namespace {

// The driving screen's wheel and a pedal, taken by the autopilot's fingers
// through the input step, as a player's would be.
struct Screen : ::testing::Test {
    GameHost host{{"", "", 1, {}}};
    Engine& engine = host.engine();
    SteeringScriptCS* wheel = nullptr;
    PedalButton* pedal = nullptr;
    GameObject* canvas = nullptr;
    Hands hands;

    void SetUp() override {
        canvas = &engine.createObject("Canvas");
        GameObject& steer = engine.createObject("Steer", canvas);
        auto& image = steer.addComponent<Image>();
        image.position = {60, 440};
        image.size = {220, 220};
        wheel = &steer.addComponent<SteeringScriptCS>();
        wheel->UI_Element = &image;
        GameObject& accelerator = engine.createObject("Accelerator", canvas);
        auto& pedalImage = accelerator.addComponent<Image>();
        pedalImage.position = {1130, 490};
        pedalImage.size = {110, 200};
        pedal = &accelerator.addComponent<PedalButton>();
        frame();
    }
    // Lifts come first, so a tap made before this call would be lifted before the engine ran.
    // Wheel and pedal fingers are not touched by nextFrame() and stay down.
    void frame() {
        hands.nextFrame();
        engine.frame(1.0 / 60);
    }
    ScreenRect rect() const { return Canvas::screenRect(wheel->UI_Element->gameObject()); }
};

TEST_F(Screen, TheWheelTurnsAsFarAsTheFingerGoesRound) {
    // Each row turns the held wheel on from where the last left it; past half
    // a turn the hand takes hold again, and the wheel stops at its stops.
    struct Step {
        float turn;
        float angle;
    };
    // The stops are at 200 either way, and turn beyond them is lost: 90 + 150 gives 200, and -50
    // from there gives 150. The second row already needs a new hold: the finger is at 120, goes 50
    // to its limit of 170, and does the other 10 from 10 to 20.
    const Step steps[] = {
        {30, 30}, {60, 90}, {150, 200}, {-50, 150}, {-180, -30}, {-300, -200}, {100, -100}, {100, 0},
    };
    for (const Step& s : steps) {
        hands.turnWheel(rect(), s.turn);
        frame();
        EXPECT_TRUE(wheel->wheelBeingHeld) << s.turn;
        EXPECT_NEAR(wheel->GetAngle(), s.angle, 0.01f) << "after turning " << s.turn;
    }
}

TEST_F(Screen, LetGoTheWheelSpringsBack) {
    hands.turnWheel(rect(), 100);
    frame();
    hands.releaseWheel();
    frame();
    EXPECT_FALSE(wheel->wheelBeingHeld);
    // Two thirds of a second, by which time the wheel must rest at exactly 0, not merely near it.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(wheel->GetAngle(), 0);
}

TEST_F(Screen, APedalIsHeldUntilTheFingerLifts) {
    Vec2 at = Canvas::screenRect(pedal->gameObject()).center();
    hands.pedal(Pedal::Accelerator, at);
    frame();
    EXPECT_TRUE(pedal->pressed);
    hands.pedal(Pedal::Accelerator, at);  // no change: no new press
    frame();
    EXPECT_TRUE(pedal->pressed);
    hands.pedal(Pedal::None, std::nullopt);
    frame();
    EXPECT_FALSE(pedal->pressed);
}

TEST_F(Screen, ATapPressesAButtonAndLiftsAtTheNextFrame) {
    GameObject& ok = engine.createObject("Ok", canvas);
    auto& image = ok.addComponent<Image>();
    image.position = {500, 300};
    image.size = {200, 60};
    auto& button = ok.addComponent<Button>();
    button.position = image.position;
    button.size = image.size;
    frame();
    hands.tap(Canvas::screenRect(ok).center());
    EXPECT_TRUE(hands.tapping());
    // The engine is run directly here, because frame() would lift the finger before the press was
    // seen.
    engine.frame(1.0 / 60);
    EXPECT_TRUE(button.pressed);
    frame();
    EXPECT_FALSE(button.pressed);
    EXPECT_FALSE(hands.tapping());
}

}  // namespace
}  // namespace tillmark::autopilot
