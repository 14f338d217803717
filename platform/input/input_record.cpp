/*
 * Writes a run's input to a text file and plays it back frame by frame. A recording is an
 * eight-line header, then one line per event or action led by its frame number, then an end line
 * with the frame count. InputRecorder and InputReplay both hook in as the Input tap and advance
 * their frame counter once per call, which is what keeps the two runs aligned. readRecording
 * checks everything against fixed limits before a replay gets it. The tap holds a bare pointer to
 * its recorder or replay, which removes it when destroyed.
 */
#include "platform/input/input_record.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>

namespace tillmark {

namespace {

// Bounds on what a recording may hold; a file past them is refused, not read.
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxLines = 20'000'000;
constexpr std::size_t kMaxPerFrame = 10'000;
constexpr std::uint64_t kMaxFrames = 1'000'000'000;  // over six months at 60 a second
constexpr std::size_t kMaxName = 128;
constexpr std::size_t kMaxKey = 32;
// Counted in decoded bytes; the hex in the file is twice as long.
constexpr std::size_t kMaxText = 1024;
constexpr std::size_t kMaxArgs = 16;
constexpr double kMaxCoordinate = 1e6;
// Must match the number of lines that start() writes and parseHeader() reads.
constexpr std::size_t kHeaderLines = 8;

// Refuses control characters and DEL. The loop variable is unsigned so that UTF-8 bytes from 0x80
// up pass; as negative chars they would compare below 0x20.
bool printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// A word must survive split() as one piece, hence no spaces and no empty string.
bool word(const std::string& s, std::size_t max) {
    if (s.empty() || s.size() > max || !printable(s)) return false;
    return s.find(' ') == std::string::npos;
}

// Each space separates, so "a  b" gives "a", "" and "b". The loop runs while i <= size, so an
// empty line still gives one empty word and w[0] exists for every caller. A trailing space gives
// an empty last word, which is how a text event with no text reads back.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= line.size()) {
        std::size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        out.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// The entire string must be the number: "12x", "+5" and "" are refused, as is a value outside lo
// to hi. On failure out keeps its old value.
template <class T>
bool whole(const std::string& s, T lo, T hi, T& out) {
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Accepts -limit to limit. from_chars also reads "inf" and "nan", so the finite test is needed: a
// NaN would pass the comparison with limit.
bool number(const std::string& s, double limit, double& out) {
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) > limit) return false;
    out = v;
    return true;
}

bool point(const std::string& x, const std::string& y, Vec2& out) {
    double px = 0, py = 0;
    if (!number(x, kMaxCoordinate, px) || !number(y, kMaxCoordinate, py)) return false;
    out = {static_cast<float>(px), static_cast<float>(py)};
    return true;
}

// Typed text can hold spaces and newlines, which would break the line format, so it is stored as
// hex: "a" and a newline become "610a".
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Each pair must be two hex digits; in "6g" parsing stops after the 6 and the pointer test refuses
// it.
bool unhex(const std::string& s, std::string& out) {
    if (s.size() % 2 || s.size() / 2 > kMaxText) return false;
    out.clear();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        unsigned v = 0;
        auto r = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + i + 2) return false;
        out += static_cast<char>(v);
    }
    return true;
}

std::string floatText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));  // nine digits give the float back exactly
    return buf;
}

// parseEvent() reads these forms back, so a change to one needs the same change in the other.
std::string eventText(const InputEvent& e) {
    auto at = [&] { return floatText(e.position.x) + " " + floatText(e.position.y); };
    switch (e.kind) {
        case InputEvent::PointerDown: return "down " + std::to_string(e.id) + " " + at();
        case InputEvent::PointerMove: return "move " + std::to_string(e.id) + " " + at();
        case InputEvent::PointerUp: return "up " + std::to_string(e.id) + " " + at();
        case InputEvent::KeyDown: return "key-down " + e.key;
        case InputEvent::KeyUp: return "key-up " + e.key;
        case InputEvent::Mouse: return "mouse " + std::to_string(e.id) + (e.down ? " 1" : " 0");
        case InputEvent::MouseMove: return "mouse-move " + at();
        case InputEvent::Wheel: return "wheel " + floatText(e.notches);
        case InputEvent::Text: return "text " + hex(e.key);
        case InputEvent::PadConnect: return e.down ? "pad-connect" : "pad-disconnect";
        case InputEvent::PadAxis: return "pad-axis " + e.key + " " + floatText(e.notches);
        case InputEvent::PadButton: return "pad-button " + e.key + (e.down ? " 1" : " 0");
    }
    return "";
}

// One event from its words after the frame number; false when they are not one.
bool parseEvent(const std::vector<std::string>& w, InputEvent& e) {
    // The caller has made sure of at least two words. w[0] is the frame number and counts towards
    // n: "7 down 0 120 48" has five words.
    const std::string& kind = w[1];
    const std::size_t n = w.size();
    e = InputEvent{};
    if ((kind == "down" || kind == "move" || kind == "up") && n == 5) {
        e.kind = kind == "down" ? InputEvent::PointerDown : kind == "move" ? InputEvent::PointerMove : InputEvent::PointerUp;
        // The lowest int is written as a subtraction because 2147483648 does not fit in an int
        // literal.
        return whole(w[2], -2147483647 - 1, 2147483647, e.id) && point(w[3], w[4], e.position);
    }
    if ((kind == "key-down" || kind == "key-up") && n == 3) {
        e.kind = kind == "key-down" ? InputEvent::KeyDown : InputEvent::KeyUp;
        e.key = w[2];
        return word(e.key, kMaxKey);
    }
    if (kind == "mouse" && n == 4) {
        e.kind = InputEvent::Mouse;
        int down = 0;
        // Only 0 to 2 are accepted, the three buttons the input step keeps.
        if (!whole(w[2], 0, 2, e.id) || !whole(w[3], 0, 1, down)) return false;
        e.down = down == 1;
        return true;
    }
    if (kind == "mouse-move" && n == 4) {
        e.kind = InputEvent::MouseMove;
        return point(w[2], w[3], e.position);
    }
    if (kind == "wheel" && n == 3) {
        e.kind = InputEvent::Wheel;
        double v = 0;
        if (!number(w[2], kMaxCoordinate, v)) return false;
        e.notches = static_cast<float>(v);
        return true;
    }
    if (kind == "text" && n == 3) {
        e.kind = InputEvent::Text;
        return unhex(w[2], e.key);
    }
    if ((kind == "pad-connect" || kind == "pad-disconnect") && n == 2) {
        e.kind = InputEvent::PadConnect;
        e.down = kind == "pad-connect";
        return true;
    }
    if (kind == "pad-axis" && n == 4) {
        e.kind = InputEvent::PadAxis;
        e.key = w[2];
        double v = 0;
        // Triggers share the -1 to 1 check here; the input step raises a negative one to 0.
        if (!Pad::isAxis(e.key) || !number(w[3], 1, v)) return false;
        e.notches = static_cast<float>(v);
        return true;
    }
    if (kind == "pad-button" && n == 4) {
        e.kind = InputEvent::PadButton;
        e.key = w[2];
        int down = 0;
        if (!Pad::isButton(e.key) || !whole(w[3], 0, 1, down)) return false;
        e.down = down == 1;
        return true;
    }
    return false;
}

// Arguments are written as they are, so one with a space in it would read back as two.
std::string actionText(const RecordedAction& a) {
    std::string s = "action " + a.name;
    for (const std::string& arg : a.args) s += " " + arg;
    return s;
}

// The header, line by line in its fixed order.
std::optional<std::string> parseHeader(const std::vector<std::string>& lines, RecordingHeader& h) {
    auto bad = [](int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; };
    // Must come first, as the lines are indexed without further checks.
    if (lines.size() < kHeaderLines) return "the recording ends inside its header";
    std::vector<std::string> w = split(lines[0]);
    if (w.size() != 2 || w[0] != "tillmark-input") return bad(1, "not a Tillmark input recording");
    if (!whole(w[1], 1, 1'000'000, h.version)) return bad(1, "no recording version");
    // Tested before the remaining header lines, so a recording of another version is reported as
    // that and not as a malformed header.
    if (h.version != kRecordingVersion)
        return bad(1, "the recording is of version " + w[1] + "; this game reads version " +
                          std::to_string(kRecordingVersion));
    w = split(lines[1]);
    if (w.size() != 2 || w[0] != "seed" || !whole(w[1], 0u, 4294967295u, h.seed))
        return bad(2, "expected 'seed N' with N from 0 to 4294967295");
    w = split(lines[2]);
    // number() allows -1 to 1; the second test cuts that down to 0.0001 to 1, so dt is never zero
    // or negative.
    if (w.size() != 2 || w[0] != "dt" || !number(w[1], 1, h.dt) || h.dt < 1e-4)
        return bad(3, "expected 'dt SECONDS' from 0.0001 to 1");
    // Not split into words, because a scene name may contain spaces. The 6 is the length of "scene
    // ".
    if (lines[3].rfind("scene ", 0) != 0 || lines[3].size() == 6 || lines[3].size() > 6 + kMaxName ||
        !printable(lines[3]))
        return bad(4, "expected 'scene NAME'");
    h.scene = lines[3].substr(6);
    w = split(lines[4]);
    if (w.size() != 3 || w[0] != "screen" || !whole(w[1], 1, 16384, h.screenWidth) ||
        !whole(w[2], 1, 16384, h.screenHeight))
        return bad(5, "expected 'screen WIDTH HEIGHT' in pixels from 1 to 16384");
    w = split(lines[5]);
    // The preferences file lies beside the recording: a plain name, never a path.
    if (w.size() != 2 || w[0] != "prefs" || !word(w[1], kMaxName) || w[1].find('/') != std::string::npos ||
        w[1] == "." || w[1] == "..")
        return bad(6, "expected 'prefs fresh' or 'prefs FILE' naming a file beside the recording");
    // "fresh" is a reserved word stored as an empty name, and start() writes it back the other
    // way.
    h.prefs = w[1] == "fresh" ? "" : w[1];
    w = split(lines[6]);
    if (w.size() != 2 || w[0] != "level" || !whole(w[1], 0, 1'000'000, h.level))
        return bad(7, "expected 'level N' with N from 0 to 1000000");
    w = split(lines[7]);
    if (w.size() != 2 || w[0] != "clock" || !whole(w[1], std::int64_t{0}, std::int64_t{4'000'000'000'000'000'000}, h.clock))
        return bad(8, "expected 'clock TICKS', the wall clock at the start");
    return std::nullopt;
}

}  // namespace

// Returns nothing on success and otherwise a message, in which case out may be partly filled and
// must not be used.
std::optional<std::string> readRecording(std::istream& in, Recording& out) {
    out = Recording{};
    std::vector<std::string> header;
    std::string line;
    std::size_t lineNo = 0;
    bool ended = false;
    std::uint64_t lastFrame = 0;
    std::size_t inFrame = 0;
    auto bad = [&](const std::string& what) { return "line " + std::to_string(lineNo) + ": " + what; };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.size() > kMaxLine) return bad("longer than " + std::to_string(kMaxLine) + " characters");
        if (lineNo > kMaxLines) return bad("the recording is longer than " + std::to_string(kMaxLines) + " lines");
        if (header.size() < kHeaderLines) {
            header.push_back(line);
            // The header is checked as soon as its eighth line is in, before any event line is
            // read.
            if (header.size() == kHeaderLines)
                if (auto e = parseHeader(header, out.header)) return e;
            continue;
        }
        if (ended) {
            if (line.empty()) continue;
            return bad("something after the end line");
        }
        std::vector<std::string> w = split(line);
        if (w.size() == 2 && w[0] == "end") {
            // Frames count from 0, so a last event in frame 41 needs a length of at least 42.
            // Without events a length of 0 is allowed.
            if (!whole(w[1], std::uint64_t{0}, kMaxFrames, out.length) || out.length < lastFrame + (out.frames.empty() ? 0 : 1))
                return bad("the end line must give the frames the run lasted, after its last event");
            ended = true;
            continue;
        }
        std::uint64_t frame = 0;
        if (w.size() < 2 || !whole(w[0], std::uint64_t{0}, kMaxFrames - 1, frame))
            return bad("expected 'FRAME EVENT ...' or 'end FRAMES'");
        // Frames must not go backwards, because a replay walks the list once and only forwards.
        if (!out.frames.empty() && frame < lastFrame) return bad("frame " + w[0] + " comes after frame " + std::to_string(lastFrame));
        // Lines of the same frame share one entry, and frames without input have none.
        if (out.frames.empty() || frame != lastFrame) {
            out.frames.push_back({frame, {}, {}});
            inFrame = 0;
        }
        lastFrame = frame;
        // Actions count towards this limit as well as events.
        if (++inFrame > kMaxPerFrame) return bad("more than " + std::to_string(kMaxPerFrame) + " events in one frame");
        RecordedFrame& f = out.frames.back();
        if (w[1] == "action") {
            if (w.size() < 3 || w.size() > 3 + kMaxArgs || !word(w[2], kMaxKey)) return bad("a bad action");
            // With just three words the range is empty and the action has no arguments.
            RecordedAction a{w[2], {w.begin() + 3, w.end()}};
            for (const std::string& arg : a.args)
                if (!word(arg, kMaxName)) return bad("a bad action argument");
            f.actions.push_back(std::move(a));
            continue;
        }
        InputEvent e;
        if (!parseEvent(w, e)) return bad("not an input event: " + line.substr(0, 80));
        f.events.push_back(std::move(e));
    }
    // getline stops in the same way at a read error and at the end of the file, so the error is
    // ruled out before the recording is called incomplete.
    if (in.bad()) return "the recording could not be read";
    if (header.size() < kHeaderLines) return "the recording ends inside its header";
    if (!ended) return "the recording has no end line (was its run cut short?)";
    return std::nullopt;
}

std::unique_ptr<InputRecorder> InputRecorder::start(const std::string& path, const RecordingHeader& h,
                                                    std::string& error) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
    if (!*file) {
        error = "cannot write the recording " + path;
        return nullptr;
    }
    char dt[40];
    // Seventeen significant digits bring a double back exactly, so a replay steps by the same dt.
    std::snprintf(dt, sizeof dt, "%.17g", h.dt);
    *file << "tillmark-input " << h.version << "\nseed " << h.seed << "\ndt " << dt << "\nscene " << h.scene
          << "\nscreen " << h.screenWidth << " " << h.screenHeight << "\nprefs " << (h.prefs.empty() ? "fresh" : h.prefs)
          << "\nlevel " << h.level << "\nclock " << h.clock << "\n";
    std::unique_ptr<InputRecorder> r(new InputRecorder(std::move(file)));
    Input::setTap([self = r.get()](std::vector<InputEvent>& events) { self->frame(events); });
    return r;
}

InputRecorder::~InputRecorder() { finish(); }

// frame_ is the number of the coming frame: an action made after frame 4 is written under 5, ahead
// of that frame's events, and a replay hands it out before frame 5.
void InputRecorder::action(const RecordedAction& a) {
    if (!finished_) *out_ << frame_ << " " << actionText(a) << "\n";
}

// The counter also moves on in frames without events, so at the end it is the length of the run.
void InputRecorder::frame(std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) *out_ << frame_ << " " << eventText(e) << "\n";
    ++frame_;
}

bool InputRecorder::finish() {
    // A repeated call, such as the destructor's after an explicit finish(), writes nothing and
    // only reports the stream's state.
    if (finished_) return static_cast<bool>(*out_);
    finished_ = true;
    // Removed before the end line is written, so no event line can follow it.
    Input::setTap({});
    *out_ << "end " << frame_ << "\n";
    // Flushed before the result is read, so that a failure to write buffered lines shows in it.
    out_->flush();
    return static_cast<bool>(*out_);
}

// The tap keeps this pointer, so the replay must stay at the same address until it is destroyed.
InputReplay::InputReplay(Recording recording) : recording_(std::move(recording)) {
    Input::setTap([this](std::vector<InputEvent>& events) { frame(events); });
}

InputReplay::~InputReplay() { Input::setTap({}); }

// next_ is the first entry not yet played, and the entries ascend, so one comparison is enough.
const RecordedFrame* InputReplay::at(std::uint64_t index) const {
    if (next_ < recording_.frames.size() && recording_.frames[next_].index == index) return &recording_.frames[next_];
    return nullptr;
}

// Does not advance anything, so asking twice gives the same actions. Ask before the frame's input
// step, since frame() moves past the entry.
std::vector<RecordedAction> InputReplay::actionsBeforeNextFrame() const {
    const RecordedFrame* f = at(frame_);
    return f ? f->actions : std::vector<RecordedAction>{};
}

void InputReplay::frame(std::vector<InputEvent>& events) {
    // What the backends queued (a mouse moved over the window) is not the recording's.
    events.clear();
    // With entries for frames 0 and 5, frames 1 to 4 get no events and next_ waits at the second
    // entry until frame_ reaches 5. After the last entry the events stay empty.
    if (const RecordedFrame* f = at(frame_)) {
        events = f->events;
        ++next_;
    }
    ++frame_;
}

}  // namespace tillmark
