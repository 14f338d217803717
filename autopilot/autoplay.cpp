/*
 * Plays a list of missions one at a time as a state machine that beforeFrame steps once a frame:
 * Menu, Entering, Level, Leaving, then Menu again for the next row, until Done. The rows_ table is
 * both the work list and the result: current_ marks the row to play, endMission moves it on before
 * the way out of the level, and writeReport prints what the rows hold. Menu, Entering and Leaving
 * are timed by inStage_, and running out of time in one of them ends the whole run, not just the
 * mission.
 */
#include "autopilot/autoplay.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ostream>

namespace tillmark::autopilot {

namespace {

// cropName's table and the numbers in parseMissions's error text have to change together with
// these two.
constexpr int kModes = 6;
constexpr int kLevels = 8;
// Menu and Entering are each held to this limit, as enter() restarts the clock between them.
constexpr double kMenuLimit = 120;   // seconds the way into a level may take
constexpr double kLeaveLimit = 30;   // seconds the way out may take

// The whole string must be the number: from_chars skips no spaces and r.ptr has to reach the end,
// so "1 " and "2:3" fail. `out` may have been changed even when this returns false.
bool number(const std::string& s, int lo, int hi, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= lo && out <= hi;
}

// Where the menu locks levels, those before a mission's level are played first.
std::vector<Mission> withLevelsBefore(const std::vector<Mission>& missions) {
    std::vector<Mission> out;
    // Only the levels put in before a mission are checked for repeats; the mission itself is added
    // each time it is asked for. 1:3 alone becomes 1:1, 1:2, 1:3.
    for (const Mission& m : missions)
        for (int level = 1; level <= m.level; ++level)
            if (level == m.level || std::find(out.begin(), out.end(), Mission{m.mode, level}) == out.end())
                out.push_back({m.mode, level});
    return out;
}

}  // namespace

const char* cropName(int mode) {
    static const char* names[] = {"Wheat", "Cotton", "Rice", "Soyabean", "Sunflower", "Corn"};
    return mode >= 1 && mode <= kModes ? names[mode - 1] : "?";
}

std::optional<std::vector<Mission>> parseMissions(const std::string& which, std::string& error) {
    std::vector<Mission> out;
    int mode = 0, level = 0;
    // The text is split at its first colon, so 1:2:3 leaves "2:3" as the level, which number()
    // refuses.
    std::size_t colon = which.find(':');
    if (which == "all") {
        for (int m = 1; m <= kModes; ++m)
            for (int l = 1; l <= kLevels; ++l) out.push_back({m, l});
    } else if (colon == std::string::npos && number(which, 1, kModes, mode)) {
        for (int l = 1; l <= kLevels; ++l) out.push_back({mode, l});
    } else if (colon != std::string::npos && number(which.substr(0, colon), 1, kModes, mode) &&
               number(which.substr(colon + 1), 1, kLevels, level)) {
        out.push_back({mode, level});
    } else {
        error = "--autoplay takes all, a mode from 1 to 6, or MODE:LEVEL with a level from 1 to 8, not " + which;
        return std::nullopt;
    }
    return out;
}

// reader_ and menu_ are given the member names_, because the parameter has been moved from by
// then. This relies on names_, hands_ and reader_ being declared before menu_ in the class.
Autoplay::Autoplay(Engine& engine, std::vector<Mission> missions, double frameSeconds, InputRecorder* recorder,
                   Landmarks names)
    : engine_(engine),
      names_(std::move(names)),
      frameSeconds_(frameSeconds),
      recorder_(recorder),
      reader_(engine, names_),
      menu_(reader_, hands_, names_) {
    for (const Mission& m : missions) rows_.push_back({m, std::nullopt, ""});
    // Comes last because it reads rows_; with no missions it goes straight to Done.
    startMission();
}

int Autoplay::won() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const MissionRow& r) { return r.report && r.report->won; }));
}

void Autoplay::startMission() {
    if (current_ >= rows_.size()) {
        stage_ = Stage::Done;
        return;
    }
    enter(Stage::Menu);
    menu_.start(rows_[current_].mission, cameBack_);
}

void Autoplay::endMission() {
    const MissionRow& row = rows_[current_];
    cameBack_ = row.report && row.report->won;
    // A level lost keeps the rest of its mode locked where there is a menu.
    std::size_t next = current_ + 1;
    // Without a menu the next row is played even after a loss. With one, losing 1:1 in the rows
    // 1:1, 1:2, 2:1 puts the note on 1:2 and moves on to 2:1.
    if (!cameBack_ && menuSeen_)
        for (; next < rows_.size() && rows_[next].mission.mode == row.mission.mode; ++next)
            rows_[next].note = "not played: level " + std::to_string(row.mission.level) + " was lost";
    bool last = next >= rows_.size();
    current_ = next;
    enter(last ? Stage::Done : Stage::Leaving);
}

// Restarts the stage's clock, so a stage with a time limit has to be entered through here and not
// by setting stage_.
void Autoplay::enter(Stage s) {
    stage_ = s;
    inStage_ = 0;
}

void Autoplay::beforeFrame() {
    inStage_ += frameSeconds_;
    // Entering needs this to tell a newly loaded level from the one just played, as both go by the
    // same scene name.
    if (reader_.sceneName() != names_.levelScene) leftLevel_ = true;
    switch (stage_) {
        case Stage::Menu: {
            MenuRoute::Progress p = menu_.step();
            if (p == MenuRoute::Progress::NoMenu) {
                const Mission& m = rows_[current_].mission;
                if (recorder_) recorder_->action({"choose", {std::to_string(m.mode), std::to_string(m.level)}});
                chooseMission(m, names_.levelScene);
                enter(Stage::Entering);
            } else if (p == MenuRoute::Progress::Asked) {
                enter(Stage::Entering);
            } else if (!menuSeen_ && reader_.sceneName() == names_.menuScene) {
                // A real menu: the levels before a mission must be won to open it.
                menuSeen_ = true;
                Mission m = rows_[current_].mission;
                std::vector<Mission> ms;
                for (std::size_t i = current_; i < rows_.size(); ++i) ms.push_back(rows_[i].mission);
                // Rows before the current one keep their results. The rest are rebuilt, which is
                // why their missions were copied into ms first.
                rows_.resize(current_);
                for (const Mission& x : withLevelsBefore(ms)) rows_.push_back({x, std::nullopt, ""});
                // The current row may now be an earlier level: asked for 1:3, it has become 1:1,
                // and the route has to start again for it.
                if (!(rows_[current_].mission == m)) menu_.start(rows_[current_].mission, cameBack_);
            } else if (inStage_ > kMenuLimit) {
                rows_[current_].note = "not played: the menu did not lead into the level";
                stage_ = Stage::Done;
            }
            return;
        }
        case Stage::Entering:
            hands_.nextFrame();
            if (reader_.sceneName() == names_.levelScene && leftLevel_) {
                leftLevel_ = false;
                pilot_.emplace(engine_, names_, hands_, frameSeconds_);
                enter(Stage::Level);
            } else if (inStage_ > kMenuLimit) {
                rows_[current_].note = "not played: the level did not load";
                stage_ = Stage::Done;
            }
            return;
        case Stage::Level:
            pilot_->step();
            if (pilot_->report()) {
                rows_[current_].report = pilot_->report();
                endMission();
            }
            return;
        case Stage::Leaving: {
            hands_.nextFrame();
            if (reader_.sceneName() != names_.levelScene) return startMission();
            if (inStage_ > kLeaveLimit) {
                rows_[current_ - 1].report->reason += "; and the level could not be left";
                stage_ = Stage::Done;
                return;
            }
            // A win goes on through `next` alone; after a loss the `leave` names are tried in
            // order and the first with a point to press is used. This repeats every frame until
            // the scene changes, but no new tap begins while one is under way.
            std::vector<std::string> ways = cameBack_ ? std::vector<std::string>{names_.next} : names_.leave;
            for (const std::string& w : ways)
                if (auto at = reader_.pressPoint(w)) {
                    if (!hands_.tapping()) hands_.tap(*at);
                    break;
                }
            return;
        }
        case Stage::Done: return;
    }
}

void Autoplay::writeReport(std::ostream& out) const {
    char line[256];
    std::snprintf(line, sizeof line, "%-10s %5s  %-12s %6s %6s  %s\n", "mode", "level", "vehicle", "used", "cells",
                  "result");
    out << line;
    for (const MissionRow& r : rows_) {
        const MissionReport* p = r.report ? &*r.report : nullptr;
        std::string result = !p ? r.note : p->won ? "won" : "lost: " + p->reason;
        if (p && p->resets > 0) result += " (reset " + std::to_string(p->resets) + "x)";
        // The result is streamed after the buffer, so a long reason is not cut to fit it. Five
        // places for the seconds and one for the "s" line up with the heading's six.
        std::snprintf(line, sizeof line, "%-10s %5d  %-12s %5s%s %6s  ", cropName(r.mission.mode), r.mission.level,
                      p ? p->vehicle.c_str() : "-", p ? std::to_string(p->secondsUsed).c_str() : "-", p ? "s" : " ",
                      p ? std::to_string(p->cellsWorked).c_str() : "-");
        out << line << result << "\n";
    }
    out << "won " << won() << " of " << rows_.size() << "\n";
}

}  // namespace tillmark::autopilot
