#pragma once
// Plays missions one after another from the first scene: through the menus
// into each level, the level itself, and out through its result panel, then
// reports each one. Levels open one after another, so the missions of a mode
// are played in order and a lost level ends its mode where the menu locks the
// rest.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/hands.hpp"
#include "autopilot/landmarks.hpp"
#include "autopilot/menu_route.hpp"
#include "autopilot/mission_pilot.hpp"
#include "platform/input/input_record.hpp"

namespace tillmark::autopilot {

// "all" (the 48 missions), a mode "M" (its eight levels) or one level "M:L".
std::optional<std::vector<Mission>> parseMissions(const std::string& which, std::string& error);
const char* cropName(int mode);

struct MissionRow {
    Mission mission;
    std::optional<MissionReport> report;  // none when it was not played
    std::string note;                     // why not
};

class Autoplay {
public:
    // `recorder`, when there is one, hears what the autopilot does outside the input.
    Autoplay(Engine& engine, std::vector<Mission> missions, double frameSeconds, InputRecorder* recorder = nullptr,
             Landmarks names = {});

    // Looks and moves the fingers: once before each frame.
    void beforeFrame();
    bool finished() const { return stage_ == Stage::Done; }
    const std::vector<MissionRow>& rows() const { return rows_; }
    int won() const;
    // The table: mode, level, vehicle, seconds of the countdown used, cells
    // worked, result; then "won N of M".
    void writeReport(std::ostream& out) const;

private:
    enum class Stage { Menu, Entering, Level, Leaving, Done };
    void startMission();
    void endMission();
    void enter(Stage s);

    Engine& engine_;
    Landmarks names_;
    double frameSeconds_;
    InputRecorder* recorder_;
    Hands hands_;
    SceneReader reader_;
    MenuRoute menu_;
    std::optional<MissionPilot> pilot_;
    std::vector<MissionRow> rows_;
    std::size_t current_ = 0;
    Stage stage_ = Stage::Menu;
    bool leftLevel_ = false;   // the level scene has gone since the last mission began
    bool menuSeen_ = false;    // the menu has buttons to press
    bool cameBack_ = false;    // the last mission was won, so the menu opens at its mode's levels
    double inStage_ = 0;       // seconds in the current stage
};

}  // namespace tillmark::autopilot
