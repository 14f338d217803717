/*
 * Runs the classic menu, its level list and the pause of a classic level as scripts driven by
 * button presses and by a check of the Back key each frame. Choosing a level stores its number in
 * the preferences, shows the loading screen and starts a sequence that waits and then loads the
 * matching scene. Progress also comes from the preferences, and one helper turns it into pressable
 * buttons for both list views. The pause works through the time scale, which has to be put back on
 * each way out of a paused level.
 */
#include "frontend/classic_scenes.hpp"

#include <algorithm>

#include "core/keys.hpp"
#include "platform/services/system_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

namespace {
// Buttons 0..last of the list become pressable; never past the list's end.
void openButtons(const std::vector<Handle<Button>>& buttons, int last) {
    // Progress 3 opens buttons 0 to 3, one more than the levels completed. With ten buttons, 25
    // stops at button 9, while -1 or an empty list opens nothing. The size is cast to int first,
    // because an unsigned size minus 1 would wrap on an empty list. Buttons are only ever opened,
    // so lower progress does not close one that is already open.
    const int end = std::min(last, static_cast<int>(buttons.size()) - 1);
    for (int b = 0; b <= end; ++b)
        if (Button* button = buttons[static_cast<std::size_t>(b)].get()) button->interactable = true;
}
}  // namespace

// --- the classic menu

void mainmenuScript::start() {
    setActive(loading, false);
    setActive(quitdialogue, false);
    setActive(helpdialogue, false);
    helpbool = false;
    quitbool = false;
    // Back from a completed level: straight to the level list.
    if (Prefs::getInt(keys::succcessful) == keys::kRaised) {
        // Lowered as soon as it is read, so the list opens by itself once and a later visit starts
        // on the main screen.
        Prefs::setInt(keys::succcessful, 0);
        setActive(selectionsDialogue, true);
    }
}

void mainmenuScript::update() {
    if (!Input::backPressed()) return;
    // One press handles one dialogue, help before quit. The choice goes by the flags and not by
    // what is visible, so each function that opens a dialogue must set its flag as well.
    if (helpbool) {
        setActive(helpdialogue, false);
        helpbool = false;
    } else if (quitbool) {
        setActive(quitdialogue, false);
        quitbool = false;
    } else {
        setActive(quitdialogue, true);
        quitbool = true;
    }
}

void mainmenuScript::play() { setActive(selectionsDialogue, true); }

void mainmenuScript::help() {
    setActive(helpdialogue, true);
    helpbool = true;
}

// The close buttons leave their flag set: the next Back press only clears it.
void mainmenuScript::back() { setActive(helpdialogue, false); }

void mainmenuScript::quit() {
    setActive(quitdialogue, true);
    quitbool = true;
}

void mainmenuScript::onYes() { Engine::current().requestQuit(); }

void mainmenuScript::onNO() { setActive(quitdialogue, false); }

void mainmenuScript::more() {
    SystemServices::of(Engine::current()).openLink(moreGamesPage);
}

void mainmenuScript::describe(ClassBuilder<mainmenuScript>& c) {
    c.field("moreGamesPage", &mainmenuScript::moreGamesPage)
        .field("loading", &mainmenuScript::loading)
        .field("quitdialogue", &mainmenuScript::quitdialogue)
        .field("helpdialogue", &mainmenuScript::helpdialogue)
        .field("selectionsDialogue", &mainmenuScript::selectionsDialogue)
        .field("helpbool", &mainmenuScript::helpbool)
        .field("quitbool", &mainmenuScript::quitbool);
    c.method("play", &mainmenuScript::play)
        .method("help", &mainmenuScript::help)
        .method("back", &mainmenuScript::back)
        .method("quit", &mainmenuScript::quit)
        .method("onYes", &mainmenuScript::onYes)
        .method("onNO", &mainmenuScript::onNO)
        .method("more", &mainmenuScript::more);
}

// --- the level list

std::optional<ClassicLevelScene> lvlslct::sceneFor(int level) {
    // Levels 8 to 10 play the scenes of levels 5 to 7 again.
    switch (level) {
        case 1: return ClassicLevelScene{"Start Up"};
        case 2: return ClassicLevelScene{"Level 1"};
        case 3: return ClassicLevelScene{"Spray"};
        case 4: return ClassicLevelScene{"Level 2"};
        case 5:
        case 8: return ClassicLevelScene{"Level 3"};
        case 6:
        case 9: return ClassicLevelScene{"Trolly"};
        case 7:
        // The empty name makes completedads() load by build index, so this 8 has to follow any
        // change in the order of the build list.
        case 10: return ClassicLevelScene{"", 8};
        default: return std::nullopt;
    }
}

// Runs at the start and again in each update, so progress stored while the menu is open shows
// without a reload.
void lvlslct::openUnlocked() {
    unlockedLevels = Prefs::getInt(keys::levels);
    openButtons(LevelsToUnlock, unlockedLevels);
}

// The level reaches the sequence through the preferences and not as an argument: the number stored
// when the wait ends decides which scene loads.
void lvlslct::selection(int level) {
    setActive(loading, true);
    Prefs::setInt(keys::levelselect, level);
    startSequence(completedads());
}

Sequence lvlslct::completedads() {
    for (int frame = 0; frame < kLoadFrames; ++frame) co_await nextFrame();
    auto scene = sceneFor(Prefs::getInt(keys::levelselect));
    // A number outside 1..10, such as 11, ends the sequence here without a load.
    if (!scene) co_return;
    if (scene->name.empty())
        SceneManager::loadSceneAsync(scene->buildIndex);
    else
        SceneManager::loadSceneAsync(scene->name);
}

void lvlslct::backbtn() { SceneManager::loadScene(1); }

void lvlslct::backbtnSS() { setActive(lvls, false); }

void lvlslct::Gameplayy() { SceneManager::loadSceneAsync("Start Up"); }

void lvlslct::describe(ClassBuilder<lvlslct>& c) {
    c.field("unlockedLevels", &lvlslct::unlockedLevels)
        .field("loading", &lvlslct::loading)
        .field("LevelsToUnlock", &lvlslct::LevelsToUnlock)
        .field("lvls", &lvlslct::lvls);
    c.method("selection", &lvlslct::selection)
        .method("backbtn", &lvlslct::backbtn)
        .method("backbtnSS", &lvlslct::backbtnSS)
        .method("Gameplayy", &lvlslct::Gameplayy);
}

void LevelSelection::start() {
    unlockedLevels = Prefs::getInt(keys::levels);
    openButtons(LevelsToUnlock, unlockedLevels);
}

// Applies the number read in start() again, without asking the preferences. A button switched off
// elsewhere becomes pressable again at the next update.
void LevelSelection::update() { openButtons(LevelsToUnlock, unlockedLevels); }

void LevelSelection::describe(ClassBuilder<LevelSelection>& c) {
    c.field("unlockedLevels", &LevelSelection::unlockedLevels).field("LevelsToUnlock", &LevelSelection::LevelsToUnlock);
}

// --- the pause of a classic level

void clicksPlay::start() {
    setActive(interactive, true);
    setActive(pauseImage, false);
    paused = false;
}

void clicksPlay::update() {
    if (!Input::backPressed()) return;
    if (paused)
        onPauseExit();
    else
        onPause();
}

// The flag follows the picture whichever way the pause came or went, so the
// Back key after the Resume button pauses again at the first press.
void clicksPlay::onPause() {
    // Time nearly stops but does not reach zero: a frame of 1/60 s moves the game on by about 1.7
    // microseconds. Updates still run, which lets the Back key end the pause.
    Time::setTimeScale(kPausedTimeScale);
    setActive(pauseImage, true);
    setActive(interactive, false);
    paused = true;
}

void clicksPlay::onPauseExit() {
    Time::setTimeScale(1);
    setActive(pauseImage, false);
    setActive(interactive, true);
    paused = false;
}

void clicksPlay::menu() {
    // The scale belongs to the engine and not to this script, and start() does not reset it, so it
    // goes back to 1 before the scene changes.
    Time::setTimeScale(1);
    SceneManager::loadScene(0);
}

void clicksPlay::Restart() {
    Time::setTimeScale(1);
    // Reloads by build index, so a level has to be in the build list for this to work.
    SceneManager::loadScene(Engine::current().activeScene().buildIndex);
}

void clicksPlay::describe(ClassBuilder<clicksPlay>& c) {
    c.field("interactive", &clicksPlay::interactive)
        .field("pauseImage", &clicksPlay::pauseImage)
        .field("paused", &clicksPlay::paused);
    c.method("onPause", &clicksPlay::onPause)
        .method("onPauseExit", &clicksPlay::onPauseExit)
        .method("menu", &clicksPlay::menu)
        .method("Restart", &clicksPlay::Restart);
}

TILLMARK_REGISTER(mainmenuScript);
TILLMARK_REGISTER(lvlslct);
TILLMARK_REGISTER(LevelSelection);
TILLMARK_REGISTER(clicksPlay);

}  // namespace tillmark
