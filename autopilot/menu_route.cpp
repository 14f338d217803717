/*
 * Walks the menus one press at a time, choosing each frame from what is on screen instead of
 * keeping a current step. start() sets the mission and forgets earlier presses; step() then taps
 * the furthest button it may, or a back button, and pauses for the panel to change.
 */
#include "autopilot/menu_route.hpp"

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark::autopilot {

namespace {
constexpr int kSettle = 3;  // frames after a press before the next
}

void chooseMission(const Mission& m, const std::string& levelScene) {
    Prefs::setInt(keys::modeselectionz, m.mode);
    GuiManagers::lvlNumber = m.level;
    SceneManager::loadScene(levelScene);
}

void MenuRoute::start(const Mission& m, bool atItsLevels) {
    mission_ = m;
    atItsLevels_ = atItsLevels;
    // step() looks at as many path entries as this holds, so start() has to come first.
    pressed_.assign(names_.menuPath.size(), false);
    wait_ = 0;
}

std::string MenuRoute::button(std::size_t step) const {
    std::string b = names_.menuPath[step];
    auto put = [&](const std::string& key, int value) {
        if (auto at = b.find(key); at != std::string::npos) b.replace(at, key.size(), std::to_string(value));
    };
    put("{mode}", mission_.mode);
    put("{level}", mission_.level);
    return b;
}

MenuRoute::Progress MenuRoute::step() {
    // Before the early returns, so that the last tap is lifted even while waiting.
    hands_.nextFrame();
    if (wait_ > 0) {
        --wait_;
        return Progress::Walking;
    }
    if (reader_.advertShowing()) {
        if (auto close = reader_.advertClose()) hands_.tap(*close);
        return Progress::Walking;
    }
    if (reader_.sceneName() == names_.menuScene) {
        bool any = false;
        for (std::size_t i = 0; i < pressed_.size(); ++i) any = any || reader_.exists(button(i));
        for (const std::string& back : names_.menuBacks) any = any || reader_.exists(back);
        if (!any) return Progress::NoMenu;
    }
    // The furthest step on screen now. One that follows a choice (of the mode,
    // of the level) counts only once that choice was pressed on this walk, or
    // where the menu came back at this mode's levels.
    for (std::size_t i = pressed_.size(); i-- > 0;) {
        auto at = reader_.pressPoint(button(i));
        if (!at) continue;
        // A level button follows the {mode} entry, so it needs the mode pressed or atItsLevels_;
        // the garage's select follows {level}, where only a press counts. Otherwise the search
        // stops and a back button is tried.
        const std::string before = i > 0 ? names_.menuPath[i - 1] : "";
        bool follows = before.find('{') == std::string::npos || pressed_[i - 1] ||
                       (atItsLevels_ && before.find("{mode}") != std::string::npos);
        if (!follows) break;
        hands_.tap(*at);
        pressed_[i] = true;
        wait_ = kSettle;
        return i + 1 == pressed_.size() ? Progress::Asked : Progress::Walking;
    }
    for (const std::string& back : names_.menuBacks)
        if (auto at = reader_.pressPoint(back)) {
            hands_.tap(*at);
            wait_ = kSettle;
            // Once back is pressed, the mode has to be chosen on this walk.
            atItsLevels_ = false;
            break;
        }
    return Progress::Walking;
}

}  // namespace tillmark::autopilot
