/*
 * Tests the UI's behaviour without opening a window. The UiTest fixture builds an engine with the
 * UI module, a canvas for widgets and a probe that records what bound events deliver. Pointer and
 * text input takes effect when a frame runs, so tests feed Input, call frame() and then check,
 * whereas hitTest, click, setText and setValue answer at once. Screen and Input are global and
 * outlive a test, so the fixture sets them on the way in and restores them on the way out. Text
 * layout and the menu's pictures are tested without the fixture.
 */
#include <gtest/gtest.h>

#include "platform/engine/screen.hpp"
#include "platform/input/input.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/text_layout.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {
namespace {

// Takes what bound UI events hand it.
class UiProbe : public Script {
public:
    std::vector<float> values;
    std::vector<std::string> texts;
    int presses = 0;
    void pressed() { ++presses; }
    void changed(float v) { values.push_back(v); }
    void ended(const std::string& t) { texts.push_back(t); }
    // Bindings name their method by a string, so a new handler must be listed here before bind can
    // reach it.
    static void describe(ClassBuilder<UiProbe>& c) {
        c.method("pressed", &UiProbe::pressed).method("changed", &UiProbe::changed).method("ended", &UiProbe::ended);
    }
};
TILLMARK_REGISTER(UiProbe);

// `arg` says which kind of value the event hands over: Float for changed, String for ended, and
// the default None for pressed.
MethodBinding bind(GameObject& target, const char* method, ArgKind arg = ArgKind::None) {
    MethodBinding b;
    b.target = &target;
    b.className = "UiProbe";
    b.methodName = method;
    b.arg.kind = arg;
    return b;
}

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        Input::reset();
        // At this size one canvas pixel is one screen pixel, so the numbers in the tests can be
        // read as either, apart from the direction of y.
        Screen::setSize(1280, 720);
        engine.addModule(&ui);
        canvas = &engine.createObject("Canvas");
        probe = &engine.createObject("Probe").addComponent<UiProbe>();
    }
    ~UiTest() override {
        Screen::setSize(1280, 720);
        Input::reset();
    }
    template <class W>
    W& widget(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        // Without a parent the widget goes directly under the canvas. Creation order matters: a
        // later sibling lies on top, which the overlap tests depend on.
        GameObject& o = engine.createObject(name, parent ? parent : canvas);
        W& w = o.addComponent<W>();
        w.position = pos;
        w.size = size;
        return w;
    }
    // A canvas point (top-left origin, reference pixels) as a screen point.
    static Vec2 at(float x, float y) { return Canvas::toScreen({x, y}); }
    void frame() { engine.frame(1.0 / 60); }

    // Must be declared before ui, which is constructed from it.
    Engine engine;
    UiSystem ui{engine};
    GameObject* canvas = nullptr;
    UiProbe* probe = nullptr;
};

TEST_F(UiTest, HitTestingFindsTheTopmostCatcherUnderThePoint) {
    widget<Image>("Back", {0, 0}, {400, 400});
    widget<Image>("Front", {100, 100}, {100, 100});
    auto& glass = widget<Image>("Glass", {100, 100}, {100, 100});
    // Made after Front in the same place, so it would be the answer at (150, 150) if the flag were
    // ignored.
    glass.raycastTarget = false;  // drawn on top but lets the pointer through
    auto& hidden = widget<Image>("Hidden", {0, 0}, {50, 50});
    // Made last of all, so it would win at (25, 25) if it were active.
    hidden.gameObject().setActive(false);
    struct Case {
        Vec2 point;
        const char* hit;
    };
    const Case cases[] = {
        {at(150, 150), "Front"},  // inside both: the later one is on top
        {at(300, 300), "Back"},
        {at(25, 25), "Back"},     // an inactive widget catches nothing
        {at(500, 500), nullptr},
        {at(400, 400), "Back"},   // the edge belongs to the rectangle
    };
    for (const Case& c : cases) {
        GameObject* o = Canvas::hitTest(engine, c.point);
        // Comparing names, with "none" for no hit, makes a failure say which widget was found.
        EXPECT_EQ(o ? o->name() : std::string("none"), c.hit ? c.hit : "none") << c.point.x << "," << c.point.y;
    }
}

TEST_F(UiTest, TheCanvasScalesUniformlyAndCentresOnOtherScreens) {
    auto& box = widget<Image>("Box", {1180, 620}, {100, 100});  // the bottom-right corner of the reference
    Screen::setSize(1920, 1080);  // the same shape, larger
    // The scale is 1080 / 720 = 1.5, so the left edge lands at 1180 * 1.5 = 1770. The bottom is at
    // 0 because screen y runs upwards.
    ScreenRect r = Canvas::screenRect(box.gameObject());
    EXPECT_NEAR(r.min.x, 1770, 1e-3);
    EXPECT_NEAR(r.min.y, 0, 1e-3);
    Screen::setSize(1280, 1024);  // taller: bands above and below
    r = Canvas::screenRect(box.gameObject());
    // The width is now the tighter fit, so the scale is 1. The 304 spare rows split into two bands
    // of 152.
    EXPECT_NEAR(r.max.x, 1280, 1e-3);
    EXPECT_NEAR(r.min.y, (1024 - 720) / 2.0f, 1e-3);
    // The box spans y from 152 to 252: 160 is inside it and 150 falls in the lower band.
    EXPECT_EQ(Canvas::hitTest(engine, {1275, 160}), &box.gameObject());
    EXPECT_EQ(Canvas::hitTest(engine, {1275, 150}), nullptr);
}

TEST_F(UiTest, AFullScreenWidgetCoversEveryShapeOfScreen) {
    auto& dim = widget<Image>("Dim", {300, 300}, {10, 10});  // its own rect is ignored
    dim.fullScreen = true;
    struct Case {
        int w, h;
    };
    // The reference shape, then a taller, a wider and a very tall one.
    const Case cases[] = {{1280, 720}, {1024, 768}, {2520, 1080}, {800, 1280}};
    for (const Case& c : cases) {
        Screen::setSize(c.w, c.h);
        ScreenRect r = Canvas::screenRect(dim.gameObject());
        EXPECT_NEAR(r.min.x, 0, 1e-2) << c.w << "x" << c.h;
        EXPECT_NEAR(r.min.y, 0, 1e-2) << c.w << "x" << c.h;
        EXPECT_NEAR(r.max.x, c.w, 1e-2) << c.w << "x" << c.h;
        EXPECT_NEAR(r.max.y, c.h, 1e-2) << c.w << "x" << c.h;
        // On every shape but the first, (1, 1) lies in a band outside the scaled canvas, where an
        // ordinary widget would not reach.
        EXPECT_EQ(Canvas::hitTest(engine, {1, 1}), &dim.gameObject());
    }
}

TEST_F(UiTest, AButtonUnderAnotherCatcherCannotBePressed) {
    auto& b = widget<Button>("Level2", {100, 100}, {200, 80});
    b.onClick = {bind(probe->gameObject(), "pressed")};
    widget<Text>("Label", {0, 0}, {200, 80}, &b.gameObject()).text = "2";  // text lets the pointer through
    widget<Image>("Icon", {70, 10}, {60, 60}, &b.gameObject());  // its own picture, over its centre
    // The icon catches the pointer but is the button's child, so it must not count as covering the
    // button.
    EXPECT_TRUE(b.click());
    EXPECT_EQ(probe->presses, 1);

    // The same rectangle as the button, but a sibling made later, so this one does block it, both
    // for click() and for a real press.
    auto& lock = widget<Image>("Lock", {100, 100}, {200, 80});
    EXPECT_FALSE(b.reachable());
    EXPECT_FALSE(b.click());
    Input::pointerDown(0, at(150, 130));
    Input::pointerUp(0, at(150, 130));
    frame();
    EXPECT_EQ(probe->presses, 1);

    lock.raycastTarget = false;  // a see-through overlay stops nothing
    // click() goes through again here, which makes the second press.
    EXPECT_TRUE(b.click());
    lock.raycastTarget = true;
    lock.gameObject().setActive(false);  // the lock lifted
    // A point on the button but clear of the icon, which starts 70 across. Down and up within a
    // single frame still make a click.
    Input::pointerDown(0, at(110, 110));
    Input::pointerUp(0, at(110, 110));
    frame();
    // One click at the start, one through the overlay and one tap after the lock was lifted.
    EXPECT_EQ(probe->presses, 3);
}

TEST_F(UiTest, TheMouseHighlightsTheButtonUnderItOnceItHasMovedAndNoPressIsHeld) {
    auto& corner = widget<Button>("Corner", {0, 620}, {100, 100});  // under the mouse's starting point
    auto& play = widget<Button>("Play", {500, 300}, {200, 80});
    frame();
    EXPECT_FALSE(corner.hovered);  // a mouse that never moved is nowhere
    Input::mouseMoved(at(600, 340));
    frame();
    EXPECT_TRUE(play.hovered);
    EXPECT_FALSE(corner.hovered);
    Input::mouseMoved(at(50, 700));
    frame();
    EXPECT_FALSE(play.hovered);
    EXPECT_TRUE(corner.hovered);
    // A held press keeps the pointer: dragged from the corner over Play, it
    // lights Play only once let go.
    Input::pointerDown(0, at(50, 700));
    frame();
    Input::pointerMove(0, at(600, 340));
    frame();
    EXPECT_FALSE(play.hovered);
    Input::pointerUp(0, at(600, 340));
    frame();
    EXPECT_TRUE(play.hovered);
    EXPECT_FALSE(corner.hovered);
    // The mouse stays where it is: what it hovers is worked out again each frame, not just when it
    // moves.
    widget<Image>("Panel", {0, 0}, {1280, 720});  // a panel opens over both
    frame();
    EXPECT_FALSE(play.hovered);
}

TEST_F(UiTest, OnlyAPressableButtonIsPressedAndClicked) {
    auto& b = widget<Button>("Go", {100, 100}, {200, 80});
    b.onClick = {bind(probe->gameObject(), "pressed")};
    Input::pointerDown(0, at(150, 130));
    frame();
    EXPECT_TRUE(b.pressed);  // drawn pressed while held
    // Let go ten pixels away from where it went down, but still on the button, so it counts.
    Input::pointerUp(0, at(160, 140));
    frame();
    EXPECT_FALSE(b.pressed);
    EXPECT_EQ(probe->presses, 1);

    // Lifting the finger off the button cancels the press.
    Input::pointerDown(0, at(150, 130));
    frame();
    // Move and release arrive in the same frame, and the release point decides.
    Input::pointerMove(0, at(600, 600));
    Input::pointerUp(0, at(600, 600));
    frame();
    EXPECT_EQ(probe->presses, 1);

    b.interactable = false;
    Input::pointerDown(0, at(150, 130));
    frame();
    EXPECT_FALSE(b.pressed);
    Input::pointerUp(0, at(150, 130));
    frame();
    // A click from code keeps to the same conditions as a finger: it fails on a button that is not
    // interactable and, below, on an inactive one.
    EXPECT_FALSE(b.click());
    EXPECT_EQ(probe->presses, 1);

    b.interactable = true;
    b.gameObject().setActive(false);
    EXPECT_FALSE(b.click());
    EXPECT_EQ(probe->presses, 1);
}

TEST_F(UiTest, TheInputFieldKeepsToItsLimitInCharactersNotBytes) {
    auto& f = widget<InputField>("Name", {0, 0}, {300, 50});
    f.characterLimit = 5;
    struct Case {
        const char* set;
        const char* kept;
    };
    const Case cases[] = {
        {"Tom", "Tom"},
        {"Farmer Joe", "Farme"},
        {"Jürgens", "Jürge"},            // ü is two bytes, one character
        {"日本語の名前", "日本語の名"},  // three bytes each
        {"", ""},
    };
    for (const Case& c : cases) {
        f.setText(c.set);
        EXPECT_EQ(f.text, c.kept) << c.set;
        // Counts characters, so the Japanese name passes with 5 although it takes 15 bytes.
        EXPECT_LE(utf8Length(f.text), 5u);
    }
    f.characterLimit = 0;  // no limit
    f.setText("a rather long farm name");
    EXPECT_EQ(f.text, "a rather long farm name");
}

TEST_F(UiTest, TypingGoesToThePressedFieldUpToTheLimit) {
    auto& f = widget<InputField>("Name", {0, 0}, {300, 50});
    widget<Image>("Elsewhere", {600, 0}, {100, 100});
    f.characterLimit = 4;
    f.onEndEdit = {bind(probe->gameObject(), "ended", ArgKind::String)};
    Input::textInput("ignored");  // nothing has the keyboard yet
    frame();
    EXPECT_EQ(f.text, "");
    Input::pointerDown(0, at(10, 10));
    Input::pointerUp(0, at(10, 10));
    frame();
    ASSERT_TRUE(f.isFocused());
    // Two pieces of input before one frame are taken in the order they came.
    Input::textInput("Bé");
    Input::textInput("a");
    frame();
    EXPECT_EQ(f.text, "Béa");
    Input::textInput("tri\b\bx");  // "t" fills the field, "ri" are refused, the backspaces take "t" and "a"
    frame();
    EXPECT_EQ(f.text, "Béx");
    // From "Béx" the two backspaces leave "B", and "Ö" is added before Return ends the editing.
    Input::textInput("\b\bÖ\n");  // a backspace takes the whole "é"
    frame();
    EXPECT_EQ(f.text, "BÖ");
    EXPECT_FALSE(f.isFocused());  // Return ends the editing
    // The handler ran once, with the final text, not for every keystroke.
    EXPECT_EQ(probe->texts, std::vector<std::string>{"BÖ"});

    Input::pointerDown(0, at(10, 10));
    frame();
    ASSERT_TRUE(f.isFocused());
    // Pointer 0 is still down on the field, so it is the new press of a second finger that moves
    // the keyboard away.
    Input::pointerDown(1, at(650, 50));  // a press anywhere else takes the keyboard away
    frame();
    EXPECT_FALSE(f.isFocused());
}

TEST_F(UiTest, SliderValuesFollowThePointerWithinTheirRange) {
    auto& s = widget<Slider>("Volume", {100, 100}, {400, 40});
    s.minValue = 10;
    s.maxValue = 20;
    s.onValueChanged = {bind(probe->gameObject(), "changed", ArgKind::Float)};
    // (200 - 100) / 400 = 0.25, and a quarter of the way from 10 to 20 is 12.5.
    Input::pointerDown(0, at(200, 120));  // a quarter along
    frame();
    EXPECT_NEAR(s.value, 12.5f, 1e-4);
    Input::pointerMove(0, at(1000, 700));  // dragged past the end
    frame();
    EXPECT_NEAR(s.value, 20, 1e-4);
    // The last move is followed even though the release comes in the same frame, and a point left
    // of the track gives the minimum.
    Input::pointerMove(0, at(0, 120));
    Input::pointerUp(0, at(0, 120));
    frame();
    EXPECT_NEAR(s.value, 10, 1e-4);
    // One call for each change of value; the release at the same place adds none.
    EXPECT_EQ(probe->values, (std::vector<float>{12.5f, 20, 10}));

    s.wholeNumbers = true;
    // Rounds to the nearest whole number, while the -3 below is clamped to the minimum of 10.
    s.setValue(13.6f);
    EXPECT_EQ(s.value, 14);
    s.setValue(-3);
    EXPECT_EQ(s.value, 10);
    EXPECT_NEAR(s.normalizedValue(), 0, 1e-6);
    probe->values.clear();
    s.setValue(10);  // no change, no call
    EXPECT_TRUE(probe->values.empty());
    s.interactable = false;
    // This is the right end of the track, so the value would jump to 20 if the slider still
    // reacted.
    Input::pointerDown(0, at(500, 120));
    frame();
    EXPECT_EQ(s.value, 10);
}

TEST_F(UiTest, PointerEventsReachTheSteeringWheelWithTheirScreenPositions) {
    auto& wheel = widget<Image>("Steer", {40, 440}, {240, 240});
    auto& pedal = widget<Image>("Accelerator", {1130, 490}, {110, 200});
    auto& trigger = wheel.gameObject().addComponent<EventTrigger>();
    auto& pedalTrigger = pedal.gameObject().addComponent<EventTrigger>();
    std::vector<std::pair<char, Vec2>> seen;
    int pedalDowns = 0;
    trigger.entries.push_back({EventTrigger::Type::PointerDown, [&](const PointerEvent& e) { seen.push_back({'d', e.position}); }});
    trigger.entries.push_back({EventTrigger::Type::Drag, [&](const PointerEvent& e) { seen.push_back({'m', e.position}); }});
    trigger.entries.push_back({EventTrigger::Type::PointerUp, [&](const PointerEvent& e) { seen.push_back({'u', e.position}); }});
    pedalTrigger.entries.push_back({EventTrigger::Type::PointerDown, [&](const PointerEvent&) { ++pedalDowns; }});

    // The wheel covers 40 to 280 across and 440 to 680 down, so the first two points are on it and
    // the third is well off it.
    Vec2 top = at(160, 450), right = at(270, 560), outside = at(600, 300);
    Input::pointerDown(0, top);
    frame();
    Input::pointerDown(1, at(1180, 600));  // a second finger on the pedal
    Input::pointerMove(0, right);
    frame();
    Input::pointerMove(0, outside);  // drags keep coming once the wheel is held
    Input::pointerUp(0, outside);
    frame();
    // One down, two drags and one up: the second finger on the pedal adds nothing to the wheel's
    // events.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, 'd');
    EXPECT_EQ(seen[0].second, top);
    EXPECT_EQ(seen[1].first, 'm');
    EXPECT_EQ(seen[1].second, right);
    EXPECT_EQ(seen[2].first, 'm');
    EXPECT_EQ(seen[3].first, 'u');
    EXPECT_EQ(seen[3].second, outside);
    EXPECT_EQ(pedalDowns, 1);

    // The wheel's corners on screen give its centre, turned or not.
    auto corners = Canvas::worldCorners(wheel.gameObject());
    // Opposite corners average to the centre at any rotation. Here it is 40 + 120 across and 440 +
    // 120 down.
    Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    EXPECT_EQ(centre, at(160, 560));
    // With y running up, a negative angle about z turns clockwise. On a square, 45 degrees brings
    // a corner directly over the centre.
    wheel.gameObject().transform().setLocalEulerAngles({0, 0, -45});
    corners = Canvas::worldCorners(wheel.gameObject());
    EXPECT_NEAR(((corners[0] + corners[2]) * 0.5f - centre).length(), 0, 1e-3);
    EXPECT_NEAR(corners[1].x, centre.x, 1e-3);  // the top-left corner turned clockwise to straight above
}

TEST(TextLayout, BreaksAtNewlinesAndWrapsBetweenWords) {
    auto width = [](std::string_view s) { return static_cast<float>(s.size()) * 10; };  // 10 px a letter
    struct Case {
        const char* text;
        float maxWidth;
        std::vector<std::string> lines;
    };
    // At 10 px a letter, "take the tool" would need 130 of the 100 allowed, so the line breaks
    // before "tool"; "tool home" needs 90 and fits. A width of 0 breaks at newlines only.
    const Case cases[] = {
        {"Timer:07:10", 0, {"Timer:07:10"}},
        {"Level\nComplete!", 0, {"Level", "Complete!"}},
        {"take the tool home", 100, {"take the", "tool home"}},
        {"a verylongwordindeed b", 60, {"a", "verylongwordindeed", "b"}},  // a long word keeps a line of its own
        {"two\n\nbreaks", 0, {"two", "", "breaks"}},
        {"", 50, {""}},
    };
    for (const Case& c : cases) {
        std::vector<TextLine> got = layoutText(c.text, c.maxWidth, width);
        std::vector<std::string> texts;
        for (const TextLine& l : got) texts.push_back(l.text);
        EXPECT_EQ(texts, c.lines) << c.text;
        // The width must belong to the finished line, not to the longer candidate that failed to
        // fit.
        for (const TextLine& l : got) EXPECT_EQ(l.width, width(l.text));
    }
    EXPECT_EQ(alignedX("left", 100, 40), 0);
    EXPECT_EQ(alignedX("center", 100, 40), 30);
    EXPECT_EQ(alignedX("right", 100, 40), 60);
    // Vertical and horizontal words can share one string; alignedX looks only for the horizontal
    // one.
    EXPECT_EQ(alignedX("middle center", 100, 40), 30);
}

TEST_F(UiTest, ImmediateDrawingIsKeptForOneFrame) {
    Gui::beginArea({100, 50, 300, 400});
    GuiStyle big;
    big.fontSize = 20;
    Gui::layoutLabel("Cash: 7000", big);
    Gui::layoutLabel("Level 3\nWheat", big);
    Gui::endArea();
    Gui::drawTexture({0, 0, 1280, 720}, nullptr);
    const auto& c = Gui::commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].text, "Cash: 7000");
    EXPECT_EQ(c[0].rect.x, 100);
    EXPECT_EQ(c[0].rect.y, 50);
    // A label takes the whole width of its area, however short its text.
    EXPECT_EQ(c[0].rect.width, 300);
    EXPECT_EQ(c[1].rect.y, 50 + 25);          // under the first, one line of 20 px at 1.25
    EXPECT_EQ(c[1].rect.height, 2 * 25);      // two lines
    EXPECT_EQ(c[2].kind, GuiCommand::Kind::Texture);
    // Running a frame is what clears the commands, so they have to be read before it.
    frame();  // the next frame starts with nothing drawn
    EXPECT_TRUE(Gui::commands().empty());
}

TEST(MenuPictures, EachIsAShapeOnATransparentGround) {
    Engine engine;  // named textures belong to a run
    const char* names[] = {"crop_wheat", "crop_cotton", "crop_rice", "crop_soyabean", "crop_sunflower",
                           "crop_corn", "lock", "speaker", "gear", "coin", "star"};
    for (const char* name : names) {
        std::string error;
        auto t = Textures::named(name, error);
        ASSERT_TRUE(t) << error;
        std::size_t clear = 0, solid = 0;
        for (const Color32& c : t->getPixels32()) {
            // Adds 1 for each fully transparent pixel. The half-transparent ones on the soft edges
            // count neither as clear nor as solid.
            clear += c.a == 0;
            solid += c.a == 255;
        }
        std::size_t all = t->getPixels32().size();
        // Of the 16384 pixels in a 128-pixel square, more than 3276 must be clear and more than
        // 1638 solid.
        EXPECT_GT(clear, all / 5) << name;  // room around the shape
        EXPECT_GT(solid, all / 10) << name;  // and a shape to see
    }
}

TEST_F(UiTest, ARowOfLabelsSharesTheAreasWidthAndTheNextLabelGoesUnderIt) {
    GuiStyle style;
    style.fontSize = 20;
    Gui::beginArea({100, 50, 300, 400});
    Gui::beginHorizontal();
    Gui::layoutLabel("Ann", style);
    Gui::layoutLabel("12\n(best)", style);
    Gui::endHorizontal();
    Gui::layoutLabel("under", style);
    Gui::endArea();
    const auto& c = Gui::commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].rect.x, 100);
    // Two labels in the row share the 300 of the area equally, and the second starts at 100 + 150
    // = 250.
    EXPECT_EQ(c[0].rect.width, 150);
    EXPECT_EQ(c[1].rect.x, 250);
    EXPECT_EQ(c[1].rect.width, 150);
    EXPECT_EQ(c[0].rect.y, 50);
    EXPECT_EQ(c[1].rect.y, 50);
    // One line is 20 * 1.25 = 25 high, so the two-line label makes the row 50 and the next label
    // starts at 100.
    EXPECT_EQ(c[2].rect.y, 50 + 2 * 25);  // under the row's taller label
    // Once the row has ended, a label gets the full width again.
    EXPECT_EQ(c[2].rect.width, 300);
}

}  // namespace
}  // namespace tillmark
