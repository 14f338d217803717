#pragma once
// The automation console: a line-by-line scenario language that drives the
// game the way a player and a tester would (load, advance, press, expect).
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/host/game_host.hpp"

namespace tillmark {

class Console {
public:
    using Args = std::vector<std::string>;
    // A module's own command; returns an error message, or nothing when it ran.
    using Command = std::function<std::optional<std::string>(Console&, const Args&)>;
    // A module's own expect/print subject; fills the value or returns an error.
    using Subject = std::function<std::optional<std::string>(Console&, const std::string& arg, Value& out)>;

    Console(GameHost& host, double dt, std::ostream& out);

    // Runs a whole script; returns the process exit code (0 pass, 1 failed
    // expectation, 2 bad script).
    int run(std::istream& in, const std::string& fileName);
    // Runs one line; false when the run must stop with exit code 2.
    bool runLine(const std::string& line);

    void addCommand(const std::string& name, Command c) { commands_[name] = std::move(c); }
    void addSubject(const std::string& name, Subject s) { subjects_[name] = std::move(s); }
    // What advancing one frame means (the windowed game also draws and presents).
    void setFrameRunner(std::function<void()> f) { frameRunner_ = std::move(f); }
    // Runs once, just before the script's first command, with that command; an
    // error it returns stops the run with exit code 2.
    void setBeforeFirstCommand(std::function<std::optional<std::string>(const Args&)> f) { beforeFirst_ = std::move(f); }
    void advanceFrames(long long n);
    // The game's current-level number, read by `level` and `set level`.
    void setLevelNumber(int* level) { levelNumber_ = level; }

    GameHost& host() { return host_; }
    double frameTime() const { return dt_; }

    // REF resolution shared with module commands.
    struct Target {
        GameObject* object = nullptr;
        Component* component = nullptr;   // the script owning a field, or a held component
        const FieldInfo* field = nullptr;  // set when REF names a field
        std::optional<std::size_t> index;
        Value value;                      // the field's value (or the object/component)
    };
    std::optional<std::string> resolve(const std::string& ref, Target& out);
    // The object REF names: an object, a component's object, or the one a field points at.
    std::optional<std::string> objectAt(const std::string& ref, GameObject*& out);
    static std::optional<Value> parseValue(const std::string& token);
    static std::string format(const Value& v);

private:
    std::optional<std::string> command(const Args& a);
    std::optional<std::string> subject(const Args& a, std::size_t& at, std::string& label, Value& out);
    std::optional<std::string> setCommand(const Args& a);
    std::optional<std::string> callCommand(const Args& a);
    std::optional<std::string> expectCommand(const Args& a);
    std::optional<std::string> componentOf(const std::string& cls, GameObject* on, Component*& out);
    std::optional<std::string> fieldOf(Component& c, const std::string& what, Target& out);
    void noteNewErrors();
    void failUnclaimedErrors();

    // An error line of the game and the script line during which it came; a
    // scenario fails on one that no `expect log` claimed.
    struct SeenError {
        int line;
        std::string text;
        bool claimed = false;
    };

    GameHost& host_;
    double dt_;
    std::ostream& out_;
    LogCapture log_;
    std::string file_;
    int line_ = 0;
    int expectations_ = 0;
    int failures_ = 0;
    std::size_t logSeen_ = 0;
    std::vector<SeenError> errors_;
    std::function<void()> frameRunner_;
    std::function<std::optional<std::string>(const Args&)> beforeFirst_;
    int* levelNumber_ = nullptr;
    std::map<std::string, Command> commands_;
    std::map<std::string, Subject> subjects_;
};

// Splits a console line into words; double-quoted words keep their spaces and
// take \n, \" and \\ escapes. A # outside quotes starts a comment.
std::optional<std::vector<std::string>> splitConsoleLine(const std::string& line, std::string& error);

}  // namespace tillmark
