/*
 * Checks how the wheel script turns finger positions into an angle. The fixture builds a 220-pixel
 * picture in a GameHost, runs one frame and takes the centre the script has measured by then. The
 * turning tests call the press, drag and release handlers directly, with points given from that
 * centre; frames are run where the spring-back, the drawn rotation or the path from Input through
 * the UI is the subject.
 */
#include "gameplay/steering.hpp"

#include <gtest/gtest.h>

#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"

namespace tillmark {
namespace {

TEST(FingerAngle, IsTheUnsignedAngleFromScreenUp) {
    struct Case {
        Vec2 point;
        float degrees;
    };
    const Case cases[] = {
        {{0, 10}, 0},     // straight above
        {{10, 0}, 90},    // right
        {{-10, 0}, 90},   // left: unsigned
        {{0, -10}, 180},  // below
        {{10, 10}, 45},
        {{0, 0}, 0},      // on the centre
    };
    for (const Case& c : cases) EXPECT_NEAR(SteeringScriptCS::fingerAngle({0, 0}, c.point), c.degrees, 1e-3f) << c.point.x << "," << c.point.y;
}

struct Wheel : ::testing::Test {
    GameHost host{{"", "", 1, {}}};
    Engine& engine = host.engine();
    SteeringScriptCS* wheel = nullptr;
    Vec2 c;

    void SetUp() override {
        GameObject& canvas = engine.createObject("Canvas");
        GameObject& steer = engine.createObject("Steer", &canvas);
        auto& image = steer.addComponent<Image>();
        // Positions count down from the top, pointer points up from the bottom: the centre is 60 +
        // 110 = 170 across and 720 - (440 + 110) = 170 up.
        image.position = {60, 440};
        image.size = {220, 220};
        wheel = &steer.addComponent<SteeringScriptCS>();
        wheel->UI_Element = &image;
        engine.frame(1.0 / 60);
        c = wheel->centerPoint;
    }
    PointerEvent at(float dx, float dy) const { return {0, {c.x + dx, c.y + dy}, {}}; }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
};

TEST_F(Wheel, MeasuresItsCentreAndHooksThePictureEvents) {
    EXPECT_EQ(c, (Vec2{170, 170}));  // 1280x720 with no scaling: the rect's centre in screen pixels
    auto* events = wheel->UI_Element->gameObject().getComponent<EventTrigger>();
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->entries.size(), 3u);
    EXPECT_EQ(events->entries[0].type, EventTrigger::Type::PointerDown);
    EXPECT_EQ(events->entries[1].type, EventTrigger::Type::Drag);
    EXPECT_EQ(events->entries[2].type, EventTrigger::Type::PointerUp);
}

TEST_F(Wheel, AQuarterTurnGivesNinetyDegreesAndCirclingStopsAtTheStop) {
    wheel->PressEvent(at(0, 100));
    wheel->DragEvent(at(100, 0));
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 90);
    EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 0.45f);
    // One pixel off the vertical keeps the point clearly on one half. Unstopped, the angle would
    // reach about 269 at the next drag, so the stop has to work in the drag itself, with no frame
    // run.
    wheel->DragEvent(at(1, -100));
    wheel->DragEvent(at(-100, 0));
    wheel->DragEvent(at(-1, 100));
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 200);
    EXPECT_FLOAT_EQ(wheel->GetClampedValue(), 1);
    // Anticlockwise on the left half turns it back.
    wheel->DragEvent(at(-100, 0));
    // The turn past the stop is not stored up: the finger goes from about 0.6 to 90 degrees, so
    // the angle drops at once to about 110.6.
    EXPECT_NEAR(wheel->GetAngle(), 200 - 90, 1.0f);
    // The picture shows a positive angle turned clockwise.
    frames(1);
    EXPECT_NEAR(wheel->rectT->transform().localEulerAngles().z, wrap360(-wheel->GetAngle()), 1e-3f);
}

TEST_F(Wheel, TheDeadCircleUpdatesTheReferenceButNotTheAngle) {
    wheel->PressEvent(at(0, 100));
    wheel->DragEvent(at(100, 0));
    wheel->DragEvent(at(-20, 0));  // exactly 20 pixels: inside
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 90);
    EXPECT_FLOAT_EQ(wheel->wheelPrevAngle, 90);
    // The reference follows the finger to 0 here. Had it stayed at 90, the next drag, straight up,
    // would turn the wheel.
    wheel->DragEvent(at(0, 10));
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 90);
    EXPECT_FLOAT_EQ(wheel->wheelPrevAngle, 0);
    wheel->DragEvent(at(0, 100));  // leaving straight up: no jump
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 90);
    // From reference 0 to 90 degrees on the right adds 90 to the 90 that was kept.
    wheel->DragEvent(at(21, 0));  // just outside: moves
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 180);
}

TEST_F(Wheel, ReleaseIsALastDragThenTheWheelRunsBack) {
    wheel->PressEvent(at(0, 100));
    wheel->ReleaseEvent(at(100, 0));
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 90);
    EXPECT_FALSE(wheel->wheelBeingHeld);

    struct Case {
        float from;
        double frameTime;
        int frames;
        float after;
    };
    const Case cases[] = {
        {100, 0.1, 5, 0},         // 200 degrees a second: back after 0.5 s
        {100, 0.1, 2, 60},
        {1, 1.0 / 30, 1, 0},      // a step larger than the angle lands on 0
        {-50, 0.1, 1, -30},       // from the left it rises by the same steps
        {-50, 0.1, 3, 0},
    };
    // A start angle can be set by hand because the release above left the wheel free. At 0.1 s a
    // frame the step is 200 * 0.1 = 20 degrees, so -50 goes to -30, -10 and then stops at 0.
    for (const Case& k : cases) {
        wheel->wheelAngle = k.from;
        frames(k.frames, k.frameTime);
        EXPECT_NEAR(wheel->GetAngle(), k.after, 1e-3f) << k.from << " after " << k.frames;
    }
    // While held it stays; at time scale 0 a released wheel waits.
    wheel->wheelAngle = 40;
    wheel->wheelBeingHeld = true;
    frames(10);
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 40);
    wheel->wheelBeingHeld = false;
    engine.setTimeScale(0);
    frames(10);
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 40);
}

TEST_F(Wheel, PointerEventsThroughTheUiReachTheWheel) {
    // Both changes wait for one frame and must arrive in order: the press sets the reference
    // straight up, then the move adds a quarter turn.
    Input::pointerDown(0, {c.x, c.y + 100});
    Input::pointerMove(0, {c.x + 100, c.y});
    frames(1);
    EXPECT_TRUE(wheel->wheelBeingHeld);
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 90);
    Input::pointerUp(0, {c.x + 100, c.y});
    frames(1);
    EXPECT_FALSE(wheel->wheelBeingHeld);
}

}  // namespace
}  // namespace tillmark
