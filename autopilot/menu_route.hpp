#pragma once
// The way from the menus into a level, as a player presses it: each button of
// the menu path in turn (Play, the mode, the level, the garage's select), back
// buttons when the menu stands somewhere else, and an advert's close button
// when one is in the way. Where the menu scene has none of these buttons, the
// mission is chosen as the menu would choose it: the mode key, the level
// number, and the level scene loaded.
#include <string>
#include <vector>

#include "autopilot/hands.hpp"
#include "autopilot/scene_reader.hpp"

namespace tillmark::autopilot {

struct Mission {
    int mode = 1;   // 1 to 6
    int level = 1;  // 1 to 8
    friend bool operator==(const Mission&, const Mission&) = default;
};

// What the menu does when it has no buttons to press.
void chooseMission(const Mission& m, const std::string& levelScene);

class MenuRoute {
public:
    enum class Progress { Walking, Asked, NoMenu };

    MenuRoute(SceneReader& reader, Hands& hands, const Landmarks& names) : reader_(reader), hands_(hands), names_(names) {}

    // A fresh walk to `m`; `atItsLevels` when the menu will open at the level
    // list of m's mode (after Next).
    void start(const Mission& m, bool atItsLevels);
    // One step, once a frame: Asked once the level has been asked for.
    Progress step();

private:
    std::string button(std::size_t step) const;

    SceneReader& reader_;
    Hands& hands_;
    const Landmarks& names_;
    Mission mission_;
    std::vector<bool> pressed_;
    bool atItsLevels_ = false;
    int wait_ = 0;  // frames to let a pressed button's panel change
};

}  // namespace tillmark::autopilot
