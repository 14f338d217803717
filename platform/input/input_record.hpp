#pragma once
// A run's input written down frame by frame, and fed back the same way. A
// recording says how the run began (seed, frame time, first scene, screen,
// the preferences and level number it started from) and then every event the input step
// applied, each with the number of its frame. Replayed with the same start,
// the run takes the same course: its input is the one thing that differs.
//
// The file is text, one line each:
//   tillmark-input 1
//   seed 7
//   dt 0.016666666666666666
//   scene MainMenu
//   screen 1280 720
//   prefs fresh                 (or the file beside it that holds them)
//   level 0                     (the game's level number at the start)
//   12 down 0 1185 130          (frame, then the event)
//   12 key-down up
//   40 text 6869                (typed text as hex bytes)
//   95 action choose 1 2        (something done for the player, see below)
//   end 4000                    (frames the run lasted)
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.hpp"

namespace tillmark {

inline constexpr int kRecordingVersion = 2;

struct RecordingHeader {
    int version = kRecordingVersion;
    unsigned seed = 0;
    double dt = 1.0 / 60.0;
    std::string scene;  // loaded before the first frame
    int screenWidth = 0;
    int screenHeight = 0;
    std::string prefs;  // empty: a fresh start; else a file name beside the recording
    int level = 0;      // the game's level number, set before the first scene loads
    std::int64_t clock = 0;  // the wall clock the game read at the start, in its ticks since the epoch
    friend bool operator==(const RecordingHeader&, const RecordingHeader&) = default;
};

// Something a run did on the player's behalf that is not input (a mission
// chosen where there is no menu to press), done again before its frame.
struct RecordedAction {
    std::string name;
    std::vector<std::string> args;
    friend bool operator==(const RecordedAction&, const RecordedAction&) = default;
};

struct RecordedFrame {
    std::uint64_t index = 0;
    std::vector<RecordedAction> actions;  // before the frame
    std::vector<InputEvent> events;       // at its input step
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedFrame> frames;  // only frames with something in them, in order
    std::uint64_t length = 0;           // frames the run lasted
};

// Outside input: every line is checked (sizes, numbers, order) before use.
// Returns what is wrong, with its line number, or nothing.
std::optional<std::string> readRecording(std::istream& in, Recording& out);

// Writes the run's input from the next input step on, until finished. Main
// thread, one per run.
class InputRecorder {
public:
    // Null with `error` when the file cannot be written.
    static std::unique_ptr<InputRecorder> start(const std::string& path, const RecordingHeader& header,
                                                std::string& error);
    ~InputRecorder();  // finishes
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Recorded for the frame that comes next.
    void action(const RecordedAction& a);
    // Writes the end line and stops listening; false when writing failed.
    bool finish();
    std::uint64_t frames() const { return frame_; }

private:
    explicit InputRecorder(std::unique_ptr<std::ostream> out) : out_(std::move(out)) {}
    void frame(std::vector<InputEvent>& events);

    std::unique_ptr<std::ostream> out_;
    std::uint64_t frame_ = 0;  // input steps seen
    bool finished_ = false;
};

// Feeds a recording back: at each input step the recorded events take the
// place of whatever the backends queued.
class InputReplay {
public:
    explicit InputReplay(Recording recording);
    ~InputReplay();
    InputReplay(const InputReplay&) = delete;
    InputReplay& operator=(const InputReplay&) = delete;

    const RecordingHeader& header() const { return recording_.header; }
    // What the run did before the coming frame, to be done again now.
    std::vector<RecordedAction> actionsBeforeNextFrame() const;
    // Every frame of the recording has had its input step.
    bool finished() const { return frame_ >= recording_.length; }
    std::uint64_t frames() const { return frame_; }

private:
    const RecordedFrame* at(std::uint64_t index) const;
    void frame(std::vector<InputEvent>& events);

    Recording recording_;
    std::uint64_t frame_ = 0;
    std::size_t next_ = 0;  // the first recorded frame not yet replayed
};

}  // namespace tillmark
