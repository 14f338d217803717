#pragma once
// The runs the command line asks for beside the game and its scenarios: the
// autopilot playing missions (--autoplay), a recording played back (--replay),
// and the recording of a played or autoplayed run (--record).
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/game_host.hpp"
#include "platform/input/input_record.hpp"

namespace tillmark::autopilot {

struct SessionOptions {
    std::string autoplay;  // "all", "M" or "M:L"
    std::string record;    // the file the run's input goes to
    std::string replay;    // the recording to play back
};

// What the rest of the command line says, for the checks.
struct CommandLine {
    bool seedGiven = false;
    bool dtGiven = false;
    bool dataGiven = false;
    bool scenario = false;  // the run plays a scenario script (or the headless demo)
};

class Session {
public:
    Session() = default;
    ~Session();  // removes a fresh data folder it made
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Checks the options together and settles the run before its host starts:
    // a replay takes the recording's seed, frame time and preferences; an
    // autoplay or a replay gets a fresh data folder unless one is given, and a
    // given one must hold no saved progress. The error text, or nothing.
    std::optional<std::string> prepare(const SessionOptions& options, const CommandLine& line, RunOptions& run,
                                       double& dt);
    // An autoplay or a replay, which drive the run themselves.
    bool drivesTheRun() const { return !options_.autoplay.empty() || replay_ != nullptr; }
    // Plays the autoplay or the replay; `frame` runs one frame. The exit code:
    // 0 when every mission was won or the replay ran to its end.
    int run(GameHost& host, double dt, const std::function<void()>& frame, std::ostream& out);
    // A played game's recording, when one was asked for: call after the run's
    // start is settled, before `scene` loads. The error text, or nothing.
    std::optional<std::string> startRecording(GameHost& host, double dt, const std::string& scene);
    bool recording() const { return recorder_ != nullptr; }
    void stopRecording();

private:
    int autoplay(GameHost& host, double dt, const std::function<void()>& frame, std::ostream& out);
    int replay(GameHost& host, const std::function<void()>& frame, std::ostream& out);

    SessionOptions options_;
    std::unique_ptr<Recording> replay_;
    std::unique_ptr<InputRecorder> recorder_;
    std::string freshFolder_;
};

}  // namespace tillmark::autopilot
