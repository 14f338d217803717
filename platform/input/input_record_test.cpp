/*
 * Checks that a run's input survives being written to a text file and read back, that a replay
 * overrides live input, and that malformed recordings are refused. The fixture tests queue events
 * through the static Input functions, and Input::beginFrame then applies them as one input step,
 * which the recorder or replay taps. That needs a live Engine, so the fixture owns one. The
 * parsing tests need none and hand text straight to readRecording.
 */
#include "platform/input/input_record.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/engine.hpp"

namespace tillmark {
namespace {

// A complete, valid header with no end line, so a test appends its own frame lines and end; alone
// it is refused. The scene name holds a space on purpose: the name runs to the end of its line.
const char* kHeader =
    "tillmark-input 2\nseed 7\ndt 0.016666666666666666\nscene Main Menu\nscreen 1280 720\nprefs fresh\nlevel 0\nclock 0\n";

// An empty result means the text was accepted, so tests assert false for success and true for a
// refusal.
std::optional<std::string> parse(const std::string& text, Recording& out) {
    std::istringstream in(text);
    return readRecording(in, out);
}

// The fixture outlives the locals of a test body, so a recorder or replay is destroyed while the
// engine still exists.
struct Recorder : ::testing::Test {
    Engine engine;  // the run whose input step the tap sees
    // One file per process and test: ctest runs the tests of this file side by side.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("tillmark-record-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".rec"))
                           .string();
    // Runs even when an assertion ends the test early. Removing a file that was never written, as
    // in the replay test, is not an error.
    void TearDown() override { std::filesystem::remove(path); }
    // A parse error fails the test but does not stop it. Dereferencing e is sound here because the
    // message is only evaluated when the expectation fails.
    Recording readBack() {
        std::ifstream in(path);
        Recording r;
        auto e = readRecording(in, r);
        EXPECT_FALSE(e) << *e;
        return r;
    }
};

TEST_F(Recorder, WritesEachFramesEventsAndReadsThemBackTheSame) {
    RecordingHeader h;
    h.seed = 42;
    h.scene = "Main Menu";
    h.screenWidth = 1280;
    h.screenHeight = 720;
    h.prefs = "bug.rec.prefs";
    h.level = 3;
    std::string error;
    auto recorder = InputRecorder::start(path, h, error);
    ASSERT_TRUE(recorder) << error;
    Input::pointerDown(1, {1185.25f, 130.125f});
    Input::keyDown("up");
    Input::beginFrame();  // frame 0
    // An empty frame still takes a number, so the next one is 2. It leaves no entry in frames,
    // hence length 3 but two entries below.
    Input::beginFrame();  // frame 1: nothing
    // Given after frame 1's step and before the next, so it belongs to frame 2.
    recorder->action({"choose", {"2", "5"}});
    Input::pointerMove(1, {0.1f, -3.3333333f});
    // A raw newline would split the line-based file, so this only survives because text is written
    // as hex: 61 0a 62 08.
    Input::textInput("a\nb\b");
    Input::mouseButton(1, true);
    Input::mouseMoved({5, 6});
    Input::mouseWheel(-1.5f);
    Input::padConnection(true);
    Input::padAxisMoved("leftx", -0.123456789f);
    Input::padButtonChanged("start", true);
    Input::pointerUp(1, {7, 8});
    Input::keyUp("up");
    Input::beginFrame();  // frame 2
    // The end line must be in the file before it is read back, since a recording without one is
    // refused.
    ASSERT_TRUE(recorder->finish());
    Input::pointerDown(0, {1, 1});
    Input::beginFrame();  // after the end: not recorded

    Recording r = readBack();
    EXPECT_EQ(r.header, h);
    EXPECT_EQ(r.length, 3u);
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(r.frames[0].index, 0u);
    ASSERT_EQ(r.frames[0].events.size(), 2u);
    // These coordinates are exact in binary; 0.1f and -3.3333333f further down are not, and need
    // enough written digits to come back equal.
    EXPECT_EQ(r.frames[0].events[0].position, (Vec2{1185.25f, 130.125f}));
    EXPECT_EQ(r.frames[0].events[1].key, "up");
    EXPECT_EQ(r.frames[1].index, 2u);
    EXPECT_EQ(r.frames[1].actions, (std::vector<RecordedAction>{{"choose", {"2", "5"}}}));
    ASSERT_EQ(r.frames[1].events.size(), 10u);
    // Floats come back to the last bit, text with its control characters.
    EXPECT_EQ(r.frames[1].events[0].position, (Vec2{0.1f, -3.3333333f}));
    EXPECT_EQ(r.frames[1].events[1].key, "a\nb\b");
    EXPECT_TRUE(r.frames[1].events[2].down);
    EXPECT_EQ(r.frames[1].events[4].notches, -1.5f);
    EXPECT_EQ(r.frames[1].events[5].kind, InputEvent::PadConnect);
    EXPECT_TRUE(r.frames[1].events[5].down);
    EXPECT_EQ(r.frames[1].events[6].key, "leftx");
    // The notches field carries an axis position as well as wheel movement; the event's kind tells
    // which.
    EXPECT_EQ(r.frames[1].events[6].notches, -0.123456789f);
    EXPECT_EQ(r.frames[1].events[7].key, "start");
    EXPECT_TRUE(r.frames[1].events[7].down);
}

TEST_F(Recorder, AReplayPutsTheRecordedEventsInPlaceOfTheLiveOnes) {
    Recording r;
    // Four frames, numbered 0 to 3: finger 2 goes down in frame 1, up in frame 2, and frames 0 and
    // 3 are empty.
    ASSERT_FALSE(parse(std::string(kHeader) + "1 down 2 100 200\n2 up 2 100 200\nend 4\n", r));
    InputReplay replay(std::move(r));
    Input::pointerDown(0, {5, 5});  // the window's mouse: not the recording's
    Input::beginFrame();
    // Frame 0 has nothing recorded, yet the live press is still dropped: an empty frame replaces
    // live input too.
    EXPECT_EQ(Input::touchCount(), 0);
    Input::beginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 2);
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{100, 200}));
    Input::beginFrame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // Three of four steps are done. The replay finishes by frame count, not when its last event
    // has been fed.
    EXPECT_FALSE(replay.finished());
    Input::beginFrame();
    EXPECT_TRUE(replay.finished());
}

TEST(ReadRecording, RefusesWhatIsNotAWholeRecordingOfThisVersion) {
    const std::string h = kHeader;
    struct Case {
        std::string text;
        const char* says;
    };
    // Each text is paired with a piece of the message it must produce. Faults in the header need
    // the header spelled out; the others append to the valid one. An event in frame 3 needs a
    // length of at least 4, because frames count from 0, so "end 3" is refused.
    const Case cases[] = {
        {"", "ends inside its header"},
        {"something else\n", "ends inside its header"},
        {"tillmark-input 3\nseed 7\ndt 0.01\nscene A\nscreen 1 1\nprefs fresh\nlevel 0\nclock 0\nend 0\n", "version 3"},
        {"tillmark-input 2\nseed -1\ndt 0.01\nscene A\nscreen 1 1\nprefs fresh\nlevel 0\nclock 0\nend 0\n", "line 2"},
        {"tillmark-input 2\nseed 1\ndt 5\nscene A\nscreen 1 1\nprefs fresh\nlevel 0\nclock 0\nend 0\n", "line 3"},
        {"tillmark-input 2\nseed 1\ndt 0.01\nscene \nscreen 1 1\nprefs fresh\nlevel 0\nclock 0\nend 0\n", "line 4"},
        {"tillmark-input 2\nseed 1\ndt 0.01\nscene A\nscreen 0 720\nprefs fresh\nlevel 0\nclock 0\nend 0\n", "line 5"},
        {"tillmark-input 2\nseed 1\ndt 0.01\nscene A\nscreen 1 1\nprefs ../secret\nlevel 0\nclock 0\nend 0\n", "beside the recording"},
        {h, "no end line"},
        {h + "3 down 0 1 1\n", "no end line"},
        {h + "3 down 0 1 1\n2 up 0 1 1\nend 9\n", "comes after frame 3"},
        {h + "3 down 0 1 1\nend 3\n", "after its last event"},
        {h + "3 down 0 nan 1\nend 9\n", "not an input event"},
        {h + "3 down 0 1e9 1\nend 9\n", "not an input event"},
        {h + "3 key-down \nend 9\n", "not an input event"},
        {h + "3 text 6\nend 9\n", "not an input event"},
        {h + "3 fly 1 2\nend 9\n", "not an input event"},
        {h + "3 pad-axis leftx 1.5\nend 9\n", "not an input event"},
        {h + "3 pad-axis sideways 0.5\nend 9\n", "not an input event"},
        {h + "3 pad-button turbo 1\nend 9\n", "not an input event"},
        {h + "3 pad-button a 2\nend 9\n", "not an input event"},
        {h + "3 pad-connect now\nend 9\n", "not an input event"},
        {h + "3 action\nend 9\n", "bad action"},
        {h + "end 9\n3 down 0 1 1\n", "after the end line"},
        {h + "end 9999999999\n", "end line"},
        {h + "3 text " + std::string(5000, 'a') + "\nend 9\n", "longer than"},
    };
    for (const Case& c : cases) {
        Recording r;
        auto e = parse(c.text, r);
        // Stops here if the text was accepted, since the next line dereferences the message.
        ASSERT_TRUE(e) << c.text;
        EXPECT_NE(e->find(c.says), std::string::npos) << c.text << " -> " << *e;
    }
}

TEST(ReadRecording, BoundsTheEventsOfOneFrame) {
    std::string text = kHeader;
    // The bound is inclusive, so this writes 10001 events, one more than a frame may hold.
    for (int i = 0; i <= 10000; ++i) text += "5 key-down a\n";
    // Length 6 is right for an event in frame 5, leaving the event count as the only fault.
    text += "end 6\n";
    Recording r;
    auto e = parse(text, r);
    ASSERT_TRUE(e);
    EXPECT_NE(e->find("more than 10000 events in one frame"), std::string::npos) << *e;
}

}  // namespace
}  // namespace tillmark
