/*
 * Runs a text script against a game host, one command per line, to drive the game and check its
 * state. A line is split into words and dispatched by name; commands then advance frames, feed
 * input, write prefs and fields, call script methods or compare a value. References to objects,
 * components and fields go through one resolver, whose result carries both the value read and the
 * field to write. A malformed command returns a message and stops the script, while a failed
 * expectation is counted and the script goes on. Error lines in the log are gathered as the script
 * runs and become failures at the end unless an `expect log` has claimed them.
 */
#include "platform/host/console.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

#include "platform/audio/audio.hpp"
#include "platform/engine/contacts.hpp"
#include "platform/host/console_extensions.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/material.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/request_log.hpp"
#include "platform/services/system_services.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

namespace {

// An absolute margin, used by `expect` once either side is a float: 0.33333 matches a third, being
// about 0.0000033 away. It does not grow with the size of the values compared.
constexpr double kFloatTolerance = 1e-4;
// Bounds of the numbers a script gives; anything outside is a mistake.
constexpr long long kPixelLimit = 100000;  // screen pixels either side of the origin
constexpr long long kMaxPointerId = 9;     // ten fingers
constexpr long long kMaxWheelNotches = 1000;
// Ceiling for build, child and material indexes. They are parsed as long long, held to 0 or more
// and to this, and then cast to an unsigned size.
constexpr long long kMaxIndex = std::numeric_limits<int>::max();

// The length test keeps a lone quote mark from counting as both the opening and the closing one.
bool isQuoted(const std::string& t) { return t.size() >= 2 && t.front() == '"' && t.back() == '"'; }

std::string unquote(const std::string& t) {
    std::string out;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        char c = t[i];
        // The escaped character must lie before the closing quote. A backslash standing right in
        // front of that quote is therefore kept as it is instead of swallowing it.
        if (c == '\\' && i + 2 < t.size()) {
            char n = t[++i];
            out += n == 'n' ? '\n' : n;
        } else {
            out += c;
        }
    }
    return out;
}

// The reverse of unquote: a printed string can be pasted back into a script and reads as the same
// text, newlines, quotes and backslashes included.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

std::string floatText(double d) {
    if (d == 0) d = 0;  // no "-0"
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(d));
    return std::string(buf, r.ptr);
}

// A component reads as its object's path, a colon and its class, and a null pointer as "null".
// `expect` compares object values through this same text, so changing the form changes what
// scripts must write.
std::string pathOf(Object* o) {
    if (auto* g = dynamic_cast<GameObject*>(o)) return g->path();
    if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().path() + ":" + c->className();
    return "null";
}

// A component stands for the object it sits on. Null comes back for a null pointer or for
// something that is neither, and callers must test for it.
GameObject* objectOf(Object* o) {
    if (auto* g = dynamic_cast<GameObject*>(o)) return g;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
    return nullptr;
}

// The component a value names, or the first of its kind on the object it names.
template <class T>
T* componentOfValue(const Value& v) {
    // A component of the wanted kind is used as named, which matters when an object has several. A
    // component of another kind still leads to its object: asking for the text of REF:Button finds
    // the first Text beside that button.
    if (auto* c = dynamic_cast<T*>(v.object)) return c;
    GameObject* o = objectOf(v.object);
    return o ? o->getComponent<T>() : nullptr;
}

// A number of the script, checked to be finite and within [lo, hi] before anyone casts it.
std::optional<std::string> numberIn(const std::string& token, long long lo, long long hi, const std::string& what,
                                    double& out) {
    auto v = Console::parseValue(token);
    // The finite test cannot be dropped: "nan" and "inf" parse as numbers, and NaN compares false
    // against both bounds, so it would get through them. `out` is left untouched on failure.
    if (!v || !v->isNumber() || !std::isfinite(v->asDouble()) || v->asDouble() < static_cast<double>(lo) ||
        v->asDouble() > static_cast<double>(hi))
        return what + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " + token;
    out = v->asDouble();
    return std::nullopt;
}

// Requires the Int kind and not merely a whole value: "3.0" and "1e2" parse as floats and are
// refused. So is a run of digits too long for long long, which parseValue turns into a float.
std::optional<std::string> wholeIn(const std::string& token, long long lo, long long hi, const std::string& what,
                                   long long& out) {
    auto v = Console::parseValue(token);
    if (!v || v->kind != Value::Kind::Int || v->i < lo || v->i > hi)
        return what + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
               token;
    out = v->i;
    return std::nullopt;
}

// `out` is written after both coordinates pass, so a bad Y leaves no half-changed point. The
// message names the axis at fault.
std::optional<std::string> screenPoint(const std::string& x, const std::string& y, const std::string& what, Vec2& out) {
    double px = 0, py = 0;
    if (auto e = numberIn(x, -kPixelLimit, kPixelLimit, what + " X", px)) return e;
    if (auto e = numberIn(y, -kPixelLimit, kPixelLimit, what + " Y", py)) return e;
    out = {static_cast<float>(px), static_cast<float>(py)};
    return std::nullopt;
}

// REF.x, REF.y or REF.z: the axis letter, taken off the reference; 0 without one.
char takeAxis(std::string& ref) {
    // Three characters leave at least one for the reference: "A.x" becomes "A" and returns x,
    // while ".x" stays whole and returns 0.
    if (ref.size() < 3 || ref[ref.size() - 2] != '.') return 0;
    char axis = ref.back();
    if (axis != 'x' && axis != 'y' && axis != 'z') return 0;
    ref.resize(ref.size() - 2);
    return axis;
}

// takeAxis returns 0 when no letter was given, which lands in the default and yields the whole
// vector. `print` can show that; `expect` has no comparison for vectors, so it needs an axis.
Value axisValue(Vec3 v, char axis) {
    switch (axis) {
        case 'x': return Value::number(v.x);
        case 'y': return Value::number(v.y);
        case 'z': return Value::number(v.z);
        default: return Value::vector(v);
    }
}

// "#RRGGBBAA", upper case, each channel rounded to the nearest of 0..255.
std::string colourText(Color c) {
    // Clamping comes before scaling so that a channel below 0 or above 1 still fills exactly two
    // hex digits. A channel of 0.5 gives 127.5, which rounds to 128 and prints as 80.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

bool isColourText(const std::string& s) {
    // Nine characters are the '#' and four channels of two digits. Either letter case passes here;
    // `expect` raises it to upper case before comparing.
    if (s.size() != 9 || s[0] != '#') return false;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// The labels of the last immediate-drawing pass, one line each; labels side
// by side (one top edge) share a line, separated by " | ".
std::string drawnLabels() {
    std::string text;
    std::optional<float> top;
    for (const GuiCommand& c : Gui::commands()) {
        if (c.kind != GuiCommand::Kind::Label) continue;
        // The separator is chosen when the next label arrives, from the previous label's top edge,
        // so none leads or trails. Labels A and B at y 10 and C at y 40 give "A | B", a newline,
        // then "C". The edges must be exactly equal to share a line.
        if (top) text += c.rect.y == *top ? " | " : "\n";
        text += c.text;
        top = c.rect.y;
    }
    return text;
}

}  // namespace

// Quoted words keep their quote marks, because later code tells the text "5" from the number 5 by
// them. A blank or comment line gives an empty list, which is not an error; nullopt comes back
// with `error` filled.
std::optional<std::vector<std::string>> splitConsoleLine(const std::string& line, std::string& error) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Carriage returns count as blanks because std::getline leaves them on lines that end in
        // CR LF; otherwise they would stick to the last word.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#' && !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
            // A '#' starts a comment just at the beginning of a word and when no digit follows.
            // "#3" is thus a word for `load #3`, and the '#' inside "/Menu/#2" belongs to the
            // plain word being scanned.
            break;
        } else if (c == '"') {
            std::size_t j = i + 1;
            while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
            // A backslash moves j by two, so one at the very end of the line can carry it past the
            // size; hence >= and not ==.
            if (j >= line.size()) {
                error = "unterminated string";
                return std::nullopt;
            }
            out.push_back(line.substr(i, j - i + 1));
            // Scanning resumes right after the closing quote, with no blank required: "a"b makes
            // two words.
            i = j + 1;
        } else {
            // A plain word runs to the next blank, and quote marks inside it have no effect. A
            // name containing a space must therefore be quoted from its first character.
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

// The default frame runner is in place before the extensions receive the console. It captures
// `this`, so a copied console would still drive the original's engine, and `out` must outlive the
// console.
Console::Console(GameHost& host, double dt, std::ostream& out) : host_(host), dt_(dt), out_(out) {
    frameRunner_ = [this] { host_.engine().frame(dt_); };
    for (auto& extend : consoleExtensions()) extend(*this);
}

// Frames go through frameRunner_ and not straight to the engine, so `frames` and `seconds` both
// follow whichever runner is installed. With a quit already pending, no frame runs at all.
void Console::advanceFrames(long long n) {
    // A quit (the exit button, a stop signal) ends the advance at once.
    for (long long i = 0; i < n && !host_.engine().quitRequested(); ++i) frameRunner_();
}

// Quotes are tested first, so "true" in quotes stays a string while the bare word is a boolean. A
// bare word that is neither a keyword nor a number gives nullopt.
std::optional<Value> Console::parseValue(const std::string& t) {
    if (isQuoted(t)) return Value::string(unquote(t));
    if (t == "true") return Value::boolean(true);
    if (t == "false") return Value::boolean(false);
    if (t == "null") return Value::ref(nullptr);
    const char* b = t.data();
    const char* e = b + t.size();
    // Text without a point or exponent is tried as an integer first, so "3" has the Int kind that
    // wholeIn and `set pref int` insist on. Digits beyond the range of long long fall through and
    // become a float.
    if (t.find_first_of(".eE") == std::string::npos) {
        long long i = 0;
        auto r = std::from_chars(b, e, i);
        if (r.ec == std::errc() && r.ptr == e) return Value::integer(i);
    }
    double d = 0;
    auto r = std::from_chars(b, e, d);
    // The whole token must be consumed, so "3abc" is no value. Infinity and NaN do get through
    // here, which is why callers check for finite numbers themselves.
    if (r.ec == std::errc() && r.ptr == e) return Value::number(d);
    return std::nullopt;
}

// Text for `print` and for failure messages. Booleans, numbers and strings come out in a form
// parseValue accepts, though a whole float such as 3.0 prints as "3" and reads back as an integer;
// `expect` compares the two kinds by value.
std::string Console::format(const Value& v) {
    switch (v.kind) {
        case Value::Kind::None: return "none";
        case Value::Kind::Bool: return v.b ? "true" : "false";
        case Value::Kind::Int: return std::to_string(v.i);
        case Value::Kind::Float: return floatText(v.f);
        case Value::Kind::String: return quote(v.s);
        case Value::Kind::Vec3: return floatText(v.v.x) + " " + floatText(v.v.y) + " " + floatText(v.v.z);
        case Value::Kind::Object: return pathOf(v.object);
    }
    return "?";
}

// Returns 0 when all went well, 1 when an expectation failed or an error line went unclaimed, and
// 2 when a line could not be run. Line and failure counts are not reset here, so a second run on
// one console carries on from the first.
int Console::run(std::istream& in, const std::string& fileName) {
    file_ = fileName;
    std::string line;
    while (std::getline(in, line)) {
        ++line_;
        bool ran = runLine(line);
        // Done after each line, even one that failed, so that an error is recorded with the number
        // of the line during which it appeared.
        noteNewErrors();
        if (!ran) return 2;
        // A quit ends the script without failing it: the remaining lines are not read and their
        // expectations are not counted.
        if (host_.engine().quitRequested()) break;
    }
    // Must come before failures_ is tested, because it adds to it. Unclaimed errors do not raise
    // expectations_, so a script without any `expect` that logs one error reports 1 of 0.
    failUnclaimedErrors();
    if (failures_ > 0) {
        out_ << "FAILED: " << failures_ << " of " << expectations_ << " expectations\n";
        return 1;
    }
    out_ << "ok: " << expectations_ << " expectations\n";
    return 0;
}

// logSeen_ marks how far the log has been read, so a line is recorded once even though both run
// and `expect log` call this. It relies on the log growing at its end.
void Console::noteNewErrors() {
    const auto& lines = log_.lines();
    for (; logSeen_ < lines.size(); ++logSeen_)
        if (lines[logSeen_].level == LogLevel::Error) errors_.push_back({line_, lines[logSeen_].text});
}

// Waits until the script is over, since an error may be claimed by a later line than the one that
// caused it.
void Console::failUnclaimedErrors() {
    for (const SeenError& e : errors_) {
        if (e.claimed) continue;
        ++failures_;
        out_ << "FAIL " << file_ << ":" << e.line << ": unexpected error line: " << e.text << "\n";
    }
}

// False means the line could not be run, and stops the script. A failed expectation still returns
// true, having been reported and counted already.
bool Console::runLine(const std::string& line) {
    std::string error;
    auto words = splitConsoleLine(line, error);
    if (words && !words->empty()) {
        if (beforeFirst_) {
            // The hook runs once, ahead of the first line that has words, and sees those words. It
            // is moved out and the member cleared before the call, so lines run from inside the
            // hook do not start it again; a moved-from member alone need not be empty.
            auto first = std::move(beforeFirst_);
            beforeFirst_ = nullptr;
            if (auto e = first(*words)) {
                out_ << "ERROR " << file_ << ":" << line_ << ": " << *e << "\n";
                return false;
            }
        }
        auto err = command(*words);
        if (!err) return true;
        error = *err;
    } else if (words) {
        // Blank and comment lines succeed without using up the hook.
        return true;
    }
    out_ << "ERROR " << file_ << ":" << line_ << ": " << error << "\n";
    return false;
}

// Needs at least one word. Nullopt means the command ran, which for `expect` includes a failed
// comparison. Built-in names are matched before the extension table, so an extension cannot
// replace one.
std::optional<std::string> Console::command(const Args& a) {
    const std::string& c = a[0];
    // Counts the command's own name: need(2) means one argument, and the message says 1.
    auto need = [&](std::size_t n) -> std::optional<std::string> {
        if (a.size() != n) return "'" + c + "' takes " + std::to_string(n - 1) + " argument(s)";
        return std::nullopt;
    };
    if (c == "load") {
        if (auto e = need(2)) return e;
        std::string name = isQuoted(a[1]) ? unquote(a[1]) : a[1];
        // The raw word is tested, not the unquoted name, so `load "#3"` asks for a scene called #3
        // while `load #3` takes the fourth entry of the build list.
        if (a[1].front() == '#') {
            long long index = 0;
            if (auto e = wholeIn(a[1].substr(1), 0, kMaxIndex, "load #N", index)) return e;
            const std::vector<std::string>& list = host_.engine().buildList();
            if (static_cast<std::size_t>(index) >= list.size())
                return "no scene at build index " + std::to_string(index) + " (the build list has " +
                       std::to_string(list.size()) + ")";
            name = list[static_cast<std::size_t>(index)];
        }
        std::string error;
        if (!host_.engine().switchScene(name, error)) return "cannot load scene " + a[1] + ": " + error;
        return std::nullopt;
    }
    if (c == "frames" || c == "seconds") {
        if (auto e = need(2)) return e;
        // Checked before any cast: a billion frames is over six months of play.
        constexpr double kMaxFrames = 1e9;
        auto v = parseValue(a[1]);
        // -1 stands for anything that is not a number, so the one x < 0 test below rejects it
        // together with real negatives.
        double x = v && v->isNumber() ? v->asDouble() : -1;
        // The frame limit is applied after this conversion, so both commands share it. With a dt
        // of 1/60, `seconds 0.5` comes to 30 frames.
        double n = c == "frames" ? x : x / dt_;
        if (!std::isfinite(x) || x < 0 || (c == "frames" && std::floor(x) != x) || n > kMaxFrames)
            return c == "frames" ? "'frames' takes a whole number from 0 to 1000000000"
                                 : "'seconds' takes a number from 0 to " + format(Value::number(kMaxFrames * dt_));
        // Rounds to the nearest frame, so a quotient a hair under a whole number does not lose
        // one: 0.51 seconds at 1/60 is 30.6 and runs 31.
        advanceFrames(std::llround(n));
        return std::nullopt;
    }
    if (c == "set") return setCommand(a);
    if (c == "call") return callCommand(a);
    if (c == "click") {
        if (auto e = need(2)) return e;
        Target t;
        if (auto e = resolve(a[1], t)) return e;
        GameObject* o = objectOf(t.value.object);
        Button* b = o ? o->getComponent<Button>() : nullptr;
        if (!b) return "no button at " + a[1];
        // A refused click is a note and neither an error nor a failure, so a script can press a
        // disabled button and then check that nothing changed. The press goes straight to the
        // button, with no pointer position involved.
        if (!b->click()) out_ << "note " << file_ << ":" << line_ << ": " << a[1] << " is not pressable now\n";
        return std::nullopt;
    }
    if (c == "trigger") {
        if (auto e = need(3)) return e;
        Target t;
        if (auto e = resolve(a[1], t)) return e;
        GameObject* o = objectOf(t.value.object);
        if (!o) return a[1] + " is not an object";
        // A stand-in collider tagged TAG touches REF once, then goes away.
        GameObject& other = host_.engine().createObject("trigger:" + a[2]);
        // Set before the scripts are called, so a handler that looks at the tag of the collider's
        // object finds TAG there.
        other.setTag(a[2]);
        auto& col = other.addComponent<Collider>();
        col.isTrigger = true;
        // Handlers are called directly within this command; no frame has to pass and the objects
        // need not overlap. Disabled or inactive scripts are left out. The collider has to last
        // through the loop, so its object is destroyed afterwards.
        for (auto& comp : o->components())
            if (auto* s = dynamic_cast<Script*>(comp.get()); s && s->isActiveAndEnabled()) s->onTriggerEnter(col);
        other.setActive(false);  // out of `count` at once; gone at the end of the next frame
        host_.engine().destroy(other);
        return std::nullopt;
    }
    if (c == "place") {
        if (a.size() != 5 && a.size() != 6) return "usage: place REF X Y Z [YAW]";
        Target t;
        if (auto e = resolve(a[1], t)) return e;
        GameObject* o = objectOf(t.value.object);
        if (!o) return a[1] + " is not an object";
        // Words 2 to 5 map to slots 0 to 3: X, Y, Z and the optional yaw. Nothing moves until all
        // of them have parsed, so a bad number leaves the object where it was.
        float v[4] = {0, 0, 0, 0};
        for (std::size_t i = 2; i < a.size(); ++i) {
            auto n = parseValue(a[i]);
            if (!n || !n->isNumber()) return "place takes numbers";
            v[i - 2] = static_cast<float>(n->asDouble());
        }
        o->transform().setPosition({v[0], v[1], v[2]});
        // Without YAW the rotation is left alone. With it, the other two angles become 0.
        if (a.size() == 6) o->transform().setRotation(Quat::euler({0, v[3], 0}));
        return std::nullopt;
    }
    if (c == "touch") {
        if ((a.size() != 4 && a.size() != 5) || (a[1] != "down" && a[1] != "move" && a[1] != "up"))
            return "usage: touch down|move|up X Y [ID]";
        Vec2 p;
        if (auto e = screenPoint(a[2], a[3], "touch", p)) return e;
        // Finger 0 is used when no ID is given; a second simultaneous touch needs its own ID. The
        // command runs no frame, so a script follows it with `frames` to let the game's updates
        // see it.
        long long id = 0;
        if (a.size() == 5)
            if (auto e = wholeIn(a[4], 0, kMaxPointerId, "touch ID", id)) return e;
        int finger = static_cast<int>(id);
        if (a[1] == "down")
            Input::pointerDown(finger, p);
        else if (a[1] == "move")
            Input::pointerMove(finger, p);
        else
            Input::pointerUp(finger, p);
        return std::nullopt;
    }
    if (c == "mouse") {
        // The secondary button: it moves the pointer and presses no touch.
        if (a.size() != 5 || (a[1] != "down" && a[1] != "move" && a[1] != "up") || a[2] != "right")
            return "usage: mouse down|up|move right X Y";
        Vec2 p;
        if (auto e = screenPoint(a[3], a[4], "mouse", p)) return e;
        // The pointer moves first so that a press or release happens at the given point and not at
        // the previous one.
        Input::mouseMoved(p);
        if (a[1] != "move") Input::mouseButton(1, a[1] == "down");
        return std::nullopt;
    }
    if (c == "wheel") {
        if (auto e = need(2)) return e;
        double notches = 0;
        if (auto e = numberIn(a[1], -kMaxWheelNotches, kMaxWheelNotches, "wheel", notches)) return e;
        Input::mouseWheel(static_cast<float>(notches));
        return std::nullopt;
    }
    if (c == "key") {
        // NAME is handed on as written, without a check here, unlike the pad commands, which
        // refuse unknown names.
        if (a.size() != 3 || (a[1] != "down" && a[1] != "up")) return "usage: key down|up NAME";
        if (a[1] == "down")
            Input::keyDown(a[2]);
        else
            Input::keyUp(a[2]);
        return std::nullopt;
    }
    if (c == "pad") {
        // The gamepad as the player's input: plugged in or out, a stick or trigger, a button.
        const char* usage = "usage: pad connect|disconnect, pad axis NAME VALUE, pad button NAME down|up";
        if (a.size() == 2 && (a[1] == "connect" || a[1] == "disconnect")) {
            Input::padConnection(a[1] == "connect");
            return std::nullopt;
        }
        if (a.size() == 4 && a[1] == "axis") {
            if (!Pad::isAxis(a[2])) return "pad axis: no axis " + a[2];
            // Triggers rest at 0 and go one way, while the other axes run from -1 to 1: `pad axis
            // lefttrigger -1` is refused.
            bool trigger = a[2] == "lefttrigger" || a[2] == "righttrigger";
            double v = 0;
            if (auto e = numberIn(a[3], trigger ? 0 : -1, 1, "pad axis", v)) return e;
            Input::padAxisMoved(a[2], static_cast<float>(v));
            return std::nullopt;
        }
        if (a.size() == 4 && a[1] == "button" && (a[3] == "down" || a[3] == "up")) {
            if (!Pad::isButton(a[2])) return "pad button: no button " + a[2];
            Input::padButtonChanged(a[2], a[3] == "down");
            return std::nullopt;
        }
        return usage;
    }
    if (c == "type") {
        // The quotes are required, so text with blanks arrives as one word and a bare `type 5` is
        // an error.
        if (a.size() != 2 || !isQuoted(a[1])) return "usage: type \"TEXT\"";
        Input::textInput(unquote(a[1]));
        return std::nullopt;
    }
    if (c == "expect") return expectCommand(a);
    if (c == "print") {
        // subject moves `at` past the words it uses; words left over afterwards are refused
        // instead of ignored.
        std::size_t at = 1;
        std::string label;
        Value v;
        if (auto e = subject(a, at, label, v)) return e;
        if (at != a.size()) return "'print' takes one subject";
        out_ << label << " = " << format(v) << "\n";
        return std::nullopt;
    }
    if (auto it = commands_.find(c); it != commands_.end()) return it->second(*this, a);
    return "unknown command '" + c + "'";
}

std::optional<std::string> Console::setCommand(const Args& a) {
    if (a.size() >= 2 && a[1] == "pref") {
        if (a.size() != 5) return "usage: set pref int|float|string KEY VALUE";
        auto v = parseValue(a[4]);
        const std::string key = isQuoted(a[3]) ? unquote(a[3]) : a[3];
        // Values are checked against what the store holds, never cut down to fit.
        constexpr long long kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
        if (a[2] == "int" && v && v->kind == Value::Kind::Int && v->i >= kIntMin && v->i <= kIntMax) {
            Prefs::setInt(key, static_cast<int>(v->i));
        } else if (a[2] == "float" && v && v->isNumber() && std::isfinite(v->asDouble()) &&
                   std::fabs(v->asDouble()) <= std::numeric_limits<float>::max()) {
            // An integer is accepted for a float pref, so 3 is stored as 3.0. The magnitude test
            // comes first because a larger double does not fit a float.
            Prefs::setFloat(key, static_cast<float>(v->asDouble()));
        } else if (a[2] == "string" && v && v->kind == Value::Kind::String) {
            Prefs::setString(key, v->s);
        } else {
            // Reached both for a value of the wrong kind and for a type word other than int, float
            // or string.
            return "set pref: '" + a[4] + "' is not a value of type " + a[2];
        }
        return std::nullopt;
    }
    if (a.size() == 3 && a[1] == "level") {
        auto v = parseValue(a[2]);
        if (!v || v->kind != Value::Kind::Int || v->i < 0 || v->i > std::numeric_limits<int>::max())
            return "set level takes a whole number from 0 to 2147483647";
        // levelNumber_ points at the game's own number, so the write takes effect directly; it is
        // null for a game that has none.
        if (!levelNumber_) return "the game has no level number";
        *levelNumber_ = static_cast<int>(v->i);
        return std::nullopt;
    }
    if (a.size() == 3 && a[1] == "timescale") {
        auto v = parseValue(a[2]);
        if (!v || !v->isNumber() || !std::isfinite(v->asDouble())) return "set timescale takes a finite number";
        host_.engine().setTimeScale(v->asDouble());
        return std::nullopt;
    }
    if (a.size() == 4 && a[1] == "field") {
        Target t;
        if (auto e = resolve(a[2], t)) return e;
        // A field must be named and it must not be an array element: elements can be read with an
        // index, but this command does not write them.
        if (!t.field || t.index) return a[2] + " is not a settable field";
        auto v = parseValue(a[3]);
        if (!v) return "'" + a[3] + "' is not a value";
        // For these two field types a quoted string is a reference and is replaced by what it
        // resolves to: `set field REF:CLASS.target "/Menu"` stores the object, not the text. A
        // bare null skips this and is passed on as an empty reference.
        if (v->kind == Value::Kind::String && (t.field->typeName == "GameObject" || t.field->typeName == "Component")) {
            Target target;
            if (auto e = resolve(v->s, target)) return e;
            v = target.value;
        }
        std::string error;
        if (!t.field->set(*t.component, *v, error)) return a[2] + ": " + error;
        return std::nullopt;
    }
    return "usage: set pref|level|timescale|field ...";
}

// With REF the method runs on that object's component; without it, on the first live instance of
// the class. `call /Menu:Shop.open` splits into /Menu, Shop and open.
std::optional<std::string> Console::callCommand(const Args& a) {
    if (a.size() != 2 && a.size() != 3) return "usage: call [REF:]CLASS.METHOD [ARG]";
    std::string what = a[1];
    GameObject* on = nullptr;
    // The last colon is used, since REF may contain colons of its own. Taking REF off before
    // looking for the dot also keeps dots in object paths from being read as CLASS.METHOD.
    if (std::size_t colon = what.rfind(':'); colon != std::string::npos) {
        Target t;
        if (auto e = resolve(what.substr(0, colon), t)) return e;
        on = objectOf(t.value.object);
        if (!on) return what.substr(0, colon) + " is not an object";
        what = what.substr(colon + 1);
    }
    std::size_t dot = what.find('.');
    if (dot == std::string::npos) return "call needs CLASS.METHOD";
    std::string cls = what.substr(0, dot), name = what.substr(dot + 1);
    Component* comp = nullptr;
    if (auto e = componentOf(cls, on, comp)) return e;
    // Not tested for null: componentOf has already refused a class the registry does not know.
    const ClassInfo* ci = ScriptRegistry::instance().find(cls);
    const MethodInfo* mi = ci->method(name);
    if (!mi) return "unknown method " + cls + "." + name;
    std::optional<Value> v;
    if (a.size() == 3) {
        v = parseValue(a[2]);
        if (!v) return "'" + a[2] + "' is not a value";
    }
    MethodArg arg;
    std::string error;
    // v is empty when no ARG was given. Whether that, or the kind of value given, suits the
    // method's declared argument is settled here, before anything is called.
    if (!methodArg(mi->arg, v, arg, error)) return cls + "." + name + " " + error;
    mi->call(*comp, arg);
    return std::nullopt;
}

// On a given object the first matching component wins; without one the engine is searched. On
// success `out` is not null, which callers rely on.
std::optional<std::string> Console::componentOf(const std::string& cls, GameObject* on, Component*& out) {
    const ClassInfo* ci = ScriptRegistry::instance().find(cls);
    if (!ci) return "unknown class " + cls;
    out = nullptr;
    if (on) {
        for (auto& c : on->components())
            if (ci->isInstance(*c)) {
                out = c.get();
                break;
            }
        if (!out) return on->path() + " has no " + cls;
    } else {
        out = host_.engine().findFirst(cls);
        if (!out) return "no live instance of " + cls;
    }
    return std::nullopt;
}

std::optional<std::string> Console::fieldOf(Component& c, const std::string& what, Target& out) {
    std::string name = what;
    std::optional<std::size_t> index;
    if (std::size_t br = what.find('['); br != std::string::npos) {
        // Besides catching "hp[1", this ensures that both brackets exist before two is subtracted
        // from the length below.
        if (what.back() != ']') return "bad index in " + what;
        name = what.substr(0, br);
        std::size_t i = 0;
        // Takes what lies between the brackets: in "hp[12]" the bracket is at 2 and the length is
        // 6, so two characters from position 3 give "12". Parsing into an unsigned type refuses a
        // minus sign, and empty brackets fail as well.
        std::string digits = what.substr(br + 1, what.size() - br - 2);
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), i);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return "bad index in " + what;
        index = i;
    }
    // Looks up the component's actual class, not the name written in the reference, which may have
    // matched through isInstance.
    const ClassInfo* ci = ScriptRegistry::instance().find(c.className());
    const FieldInfo* fi = ci ? ci->field(name) : nullptr;
    if (!fi) return "unknown field " + c.className() + "." + name;
    // Kept beside the value so that `set field` can write back through them. They are filled
    // before the index checks, so a Target is meaningful just when no error is returned.
    out.component = &c;
    out.field = fi;
    out.index = index;
    if (fi->isArray) {
        if (!index) return c.className() + "." + name + " is an array: give an index";
        if (*index >= fi->count(c))
            return c.className() + "." + name + "[" + std::to_string(*index) + "] is past the end (" +
                   std::to_string(fi->count(c)) + " entries)";
        out.value = fi->getAt(c, *index);
    } else {
        if (index) return c.className() + "." + name + " is not an array";
        out.value = fi->get(c);
    }
    // This is the object the field refers to, not the one that owns the component.
    out.object = objectOf(out.value.object);
    return std::nullopt;
}

// Works from the right: the last colon or "/#" is split off and the rest is resolved by recursion
// on a shorter text. "/A:Foo.list[0]/#2:Bar" first gives up Bar, then child 2, then reads element
// 0 of Foo's list on /A. A reference starting with neither '/' nor such a split is CLASS or
// CLASS.FIELD on the first live instance.
std::optional<std::string> Console::resolve(const std::string& ref, Target& out) {
    out = {};
    if (ref.empty()) return "empty reference";
    std::size_t colon = ref.rfind(':');
    // REF/#N is the N-th child of REF's object: a :CLASS after it applies to the
    // child, one before it belongs to REF.
    if (std::size_t hash = ref.rfind("/#"); hash != std::string::npos && (colon == std::string::npos || hash > colon)) {
        const std::string parentRef = ref.substr(0, hash);
        long long n = 0;
        if (auto e = wholeIn(ref.substr(hash + 2), 0, kMaxIndex, "a child index (" + ref + ")", n)) return e;
        GameObject* parent = nullptr;
        if (auto e = objectAt(parentRef, parent)) return e;
        GameObject* child = parent->child(static_cast<std::size_t>(n));
        if (!child)
            return parentRef + " has " + std::to_string(parent->children().size()) + " children: no child #" +
                   std::to_string(n);
        out.object = child;
        out.value = Value::ref(child);
        return std::nullopt;
    }
    if (colon != std::string::npos) {
        // The left side may be a field that holds an object, so a reference can pass through it to
        // a component on the object it points to.
        Target left;
        if (auto e = resolve(ref.substr(0, colon), left)) return e;
        GameObject* on = objectOf(left.value.object);
        if (!on) return ref.substr(0, colon) + " is not an object";
        std::string rest = ref.substr(colon + 1);
        std::size_t dot = rest.find('.');
        if (dot == std::string::npos) {
            Component* c = nullptr;
            if (auto e = componentOf(rest, on, c)) return e;
            out.component = c;
            out.object = on;
            // REF:CLASS yields the component itself, so it prints with its class after the path.
            out.value = Value::ref(c);
            return std::nullopt;
        }
        Component* c = nullptr;
        if (auto e = componentOf(rest.substr(0, dot), on, c)) return e;
        return fieldOf(*c, rest.substr(dot + 1), out);
    }
    // The whole text is a path here, so a dot in an object's name is not taken for a field.
    if (ref.front() == '/') {
        GameObject* o = host_.engine().findPath(ref);
        if (!o) return "no object at path " + ref;
        out.object = o;
        out.value = Value::ref(o);
        return std::nullopt;
    }
    std::size_t dot = ref.find('.');
    std::string cls = ref.substr(0, dot);
    Component* c = nullptr;
    if (auto e = componentOf(cls, nullptr, c)) return e;
    if (dot == std::string::npos) {
        // A bare class name yields the object, unlike REF:CLASS, so it prints and compares as a
        // plain path. The component is still recorded in the Target.
        out.object = &c->gameObject();
        out.component = c;
        out.value = Value::ref(&c->gameObject());
        return std::nullopt;
    }
    return fieldOf(*c, ref.substr(dot + 1), out);
}

// Turns a null or a value that is no object into an error, so callers can use `out` without
// testing it.
std::optional<std::string> Console::objectAt(const std::string& ref, GameObject*& out) {
    Target t;
    if (auto e = resolve(ref, t)) return e;
    out = objectOf(t.value.object);
    if (!out) return ref + " holds no object";
    return std::nullopt;
}

// Reads one value for `print` and `expect`, moving `at` past its words. For `expect pref coins ==
// 3`, `at` goes from 1 to 3, where the operator stands. `label` repeats the subject for the
// messages.
std::optional<std::string> Console::subject(const Args& a, std::size_t& at, std::string& label, Value& out) {
    if (at >= a.size()) return "missing subject";
    const std::string kind = a[at++];
    static const char* const bare[] = {"level", "timescale", "scene", "volume", "link", "links", "clipboard", "gui"};
    if (std::find(std::begin(bare), std::end(bare), kind) != std::end(bare)) {
        label = kind;
        if (kind == "level") {
            if (!levelNumber_) return "the game has no level number";
            out = Value::integer(*levelNumber_);
        } else if (kind == "timescale") {
            out = Value::number(host_.engine().timeScale());
        } else if (kind == "scene") {
            out = Value::string(host_.engine().activeScene().name);
        } else if (kind == "volume") {
            out = Value::number(AudioListener::volume());
        } else if (kind == "gui") {
            out = Value::string(drawnLabels());
        } else {
            const SystemServices& services = SystemServices::of(host_.engine());
            out = kind == "link"    ? Value::string(services.lastLink())
                : kind == "links"   ? Value::integer(services.linksOpened())
                                    : Value::string(services.clipboard());
        }
        return std::nullopt;
    }
    if (at >= a.size()) return "'" + kind + "' needs an argument";
    const std::string w = a[at++];
    label = kind + " " + w;
    if (kind == "pref") {
        const std::string key = isQuoted(w) ? unquote(w) : w;
        PrefsStore& p = Prefs::store();
        // Report what the store holds, whatever its type; missing reads as 0.
        switch (p.typeOf(key)) {
            case PrefsStore::ValueType::None: out = Value::integer(0); break;
            case PrefsStore::ValueType::Int: out = Value::integer(p.getInt(key)); break;
            case PrefsStore::ValueType::Float: out = Value::number(p.getFloat(key)); break;
            case PrefsStore::ValueType::String: out = Value::string(p.getString(key)); break;
        }
        return std::nullopt;
    }
    if (kind == "sound" || kind == "ad") {
        out = Value::integer(RequestLog::instance().count(kind, w));
        return std::nullopt;
    }
    if (kind == "event") {
        Analytics* an = Analytics::current();
        // Without an analytics service the count reads 0, so a script may still check that no
        // event was sent.
        out = Value::integer(an ? an->count(w) : 0);
        return std::nullopt;
    }
    if (kind == "count") {
        // `count REF/#` gives the number of children, with no filter on them. The length test
        // leaves at least one character for REF.
        if (w.size() > 2 && w.ends_with("/#")) {
            GameObject* o = nullptr;
            if (auto e = objectAt(w.substr(0, w.size() - 2), o)) return e;
            out = Value::integer(static_cast<long long>(o->children().size()));
            return std::nullopt;
        }
        // By tag, an object counts while it and its parents are active and it is not waiting to be
        // destroyed.
        long long n = 0;
        for (auto& o : host_.engine().objects())
            if (o->activeInHierarchy() && !o->pendingDestroy() && o->tag() == w) ++n;
        out = Value::integer(n);
        return std::nullopt;
    }
    if (kind == "field") {
        Target t;
        if (auto e = resolve(w, t)) return e;
        if (!t.field) return w + " is not a field";
        out = t.value;
        return std::nullopt;
    }
    if (kind == "position" || kind == "rotation") {
        std::string ref = w;
        // The axis comes off before ".world" is looked for, so the order in a script is fixed:
        // "/Door.world.y" leaves "/Door.world", then "/Door".
        char axis = takeAxis(ref);
        // Positions are in the world; rotations are local unless REF.world asks otherwise.
        bool world = kind == "position";
        if (kind == "rotation" && ref.size() > 6 && ref.ends_with(".world")) {
            world = true;
            ref.resize(ref.size() - 6);
        }
        GameObject* o = nullptr;
        if (auto e = objectAt(ref, o)) return e;
        const Transform& tr = o->transform();
        Vec3 v = kind == "position" ? tr.position() : world ? tr.eulerAngles() : tr.localEulerAngles();
        out = axisValue(v, axis);
        return std::nullopt;
    }
    if (kind == "active") {
        GameObject* o = nullptr;
        if (auto e = objectAt(w, o)) return e;
        // The object's own switch: a child switched on under an inactive parent reads true here,
        // yet `count` leaves it out.
        out = Value::boolean(o->activeSelf());
        return std::nullopt;
    }
    if (kind == "text" || kind == "colour") {
        Target t;
        if (auto e = resolve(w, t)) return e;
        if (kind == "text") {
            Text* txt = componentOfValue<Text>(t.value);
            if (!txt) return w + " has no text";
            out = Value::string(txt->text);
        } else {
            Image* img = componentOfValue<Image>(t.value);
            if (!img) return w + " has no image";
            out = Value::string(colourText(img->color));
        }
        return std::nullopt;
    }
    if (kind == "texture" || kind == "shared") {
        // REF:I names material I of REF's renderer; a class name never starts with a digit.
        std::string ref = w;
        long long index = 0;
        // A digit after the last colon decides it: "/Cube:0" is material 0 of /Cube, while
        // "/Cube:CLASS" stays a whole reference to a component.
        std::size_t colon = w.rfind(':');
        if (colon != std::string::npos && colon + 1 < w.size() &&
            std::isdigit(static_cast<unsigned char>(w[colon + 1]))) {
            if (auto e = wholeIn(w.substr(colon + 1), 0, kMaxIndex, "a material index (" + w + ")", index)) return e;
            ref = w.substr(0, colon);
        }
        Target t;
        if (auto e = resolve(ref, t)) return e;
        Renderer* r = componentOfValue<Renderer>(t.value);
        if (!r) return ref + " has no renderer";
        const Material* m = r->activeMaterial();
        // One material can be reached per renderer, so an index other than 0 is refused even when
        // a material exists.
        if (!m || index != 0)
            return ref + "'s renderer has " + (m ? "1 material" : "no material") + ": no material " +
                   std::to_string(index);
        if (kind == "texture") {
            std::shared_ptr<Texture2D> tex = m->mainTexture();
            out = Value::string(tex ? tex->name() : "");
        } else {
            // True as long as the renderer has not been given a material of its own.
            out = Value::boolean(!r->hasOwnMaterial());
        }
        return std::nullopt;
    }
    // Extension subjects come last, so built-in names win, and they receive just the one argument
    // word.
    if (auto it = subjects_.find(kind); it != subjects_.end()) return it->second(*this, w, out);
    return "unknown subject '" + kind + "'";
}

std::optional<std::string> Console::expectCommand(const Args& a) {
    if (a.size() == 3 && a[1] == "log") {
        if (!isQuoted(a[2])) return "expect log takes a quoted text";
        ++expectations_;
        std::string text = unquote(a[2]);
        // Picks up errors logged since the last pass, so the loop below can claim them too.
        noteNewErrors();
        // One expectation claims each recorded error that contains the text, repeats included. An
        // error logged afterwards is not covered, even with the same text, and needs another
        // `expect log`.
        for (SeenError& e : errors_)
            if (e.text.find(text) != std::string::npos) e.claimed = true;
        // Searches the log as a whole, not just its error lines, so ordinary messages can be
        // expected as well.
        if (!log_.contains(text)) {
            ++failures_;
            out_ << "FAIL " << file_ << ":" << line_ << ": log has no line containing " << quote(text) << "\n";
        }
        return std::nullopt;
    }
    std::size_t at = 1;
    std::string label;
    Value actual;
    if (auto e = subject(a, at, label, actual)) return e;
    // Exactly an operator and a value must remain after the subject.
    if (a.size() != at + 2) return "usage: expect SUBJECT OP VALUE";
    const std::string& op = a[at];
    auto expected = parseValue(a[at + 1]);
    if (!expected) return "'" + a[at + 1] + "' is not a value";
    if (expected->isNumber() && !std::isfinite(expected->asDouble()))
        return "'" + a[at + 1] + "' is not a finite number";
    // Refuses a value the reading could not match: a turn of -90 degrees has to be written as 270.
    if (a[1] == "rotation" && (!expected->isNumber() || expected->asDouble() < 0 || expected->asDouble() > 360))
        return "rotations read from 0 to 360 degrees: '" + a[at + 1] + "' is not one";
    if (a[1] == "colour") {
        if (expected->kind != Value::Kind::String || !isColourText(expected->s))
            return "colours read as \"#RRGGBBAA\": '" + a[at + 1] + "' is not one";
        // colourText produces upper case, so "#ff8000ff" is raised to the same form before the
        // texts are compared.
        for (char& ch : expected->s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    static const char* const ops[] = {"==", "!=", "<", "<=", ">", ">="};
    bool known = false;
    for (const char* o : ops) known = known || op == o;
    if (!known) return "unknown operator '" + op + "'";

    // -1 less, 0 equal, 1 greater; nullopt when the two cannot be ordered.
    std::optional<int> cmp;
    if (actual.isNumber() && expected->isNumber()) {
        double x = actual.asDouble(), y = expected->asDouble();
        // Two integers compare exactly; one float on either side brings in the tolerance. Values
        // within it count as equal for ordering too, so 0.29995 is not < 0.3 but is <= 0.3.
        bool anyFloat = actual.kind == Value::Kind::Float || expected->kind == Value::Kind::Float;
        if (anyFloat ? std::fabs(x - y) <= kFloatTolerance : x == y)
            cmp = 0;
        else
            cmp = x < y ? -1 : 1;
    } else if (actual.kind == Value::Kind::Bool && expected->kind == Value::Kind::Bool) {
        // 2 means different but without an order: == and != can be answered, while an ordering
        // operator on it is an error that stops the script.
        cmp = actual.b == expected->b ? 0 : 2;
    } else if (actual.kind == Value::Kind::String && expected->kind == Value::Kind::String) {
        // Strings order character by character, so "10" comes before "9".
        cmp = actual.s == expected->s ? 0 : actual.s < expected->s ? -1 : 1;
    } else if (actual.kind == Value::Kind::Object) {
        // Objects are compared by their printed path, so the script writes that path in quotes, or
        // a bare null for an empty reference.
        std::string path = actual.object ? pathOf(actual.object) : "null";
        std::string want = expected->kind == Value::Kind::String ? expected->s : format(*expected);
        cmp = path == want ? 0 : 2;
    }
    // Stays false when the kinds do not match, such as a string against a number, so the
    // expectation fails whichever operator was used, != included.
    bool pass = false;
    if (cmp) {
        int c = *cmp;
        if (op == "==") pass = c == 0;
        else if (op == "!=") pass = c != 0;
        else if (c == 2) return label + " cannot be ordered with " + op;
        else if (op == "<") pass = c < 0;
        else if (op == "<=") pass = c <= 0;
        else if (op == ">") pass = c > 0;
        else pass = c >= 0;
    }
    // Counted after the last usage error could return, so the total holds just the comparisons
    // that were carried out.
    ++expectations_;
    if (!pass) {
        ++failures_;
        out_ << "FAIL " << file_ << ":" << line_ << ": " << label << " is " << format(actual) << ", expected " << op
             << " " << a[at + 1] << "\n";
    }
    return std::nullopt;
}

}  // namespace tillmark
