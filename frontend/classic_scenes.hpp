#pragma once
// The classic scenes: the "Main Menu" with its help and quit dialogues, its
// level list that opens one scene per level, and the pause of the level scenes.
// They share nothing with the MainMenu flow but the preferences store.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class mainmenuScript : public Script {
public:
    std::string moreGamesPage = "https://play.google.com/store/apps/dev?id=Velmora+Games";
    Handle<GameObject> loading;
    Handle<GameObject> quitdialogue;
    Handle<GameObject> helpdialogue;
    Handle<GameObject> selectionsDialogue;
    bool helpbool = false;
    bool quitbool = false;

    void start() override;
    void update() override;

    // buttons
    void play();
    void help();
    void back();
    void quit();
    void onYes();
    void onNO();
    void more();
    static void describe(ClassBuilder<mainmenuScript>& c);
};

// The scene a classic level opens: by name, or by build index when the name is empty.
struct ClassicLevelScene {
    std::string name;
    int buildIndex = -1;
    bool operator==(const ClassicLevelScene&) const = default;
};

// The level list: levels up to the highest one completed ("levels") are open;
// the chosen one loads 151 frames after the press, behind the loading screen.
class lvlslct : public Script {
public:
    static constexpr int kLoadFrames = 151;

    int unlockedLevels = 0;
    Handle<GameObject> loading;
    std::vector<Handle<Button>> LevelsToUnlock;
    Handle<GameObject> lvls;

    void start() override { openUnlocked(); }
    void update() override { openUnlocked(); }

    void selection(int level);
    Sequence completedads();
    void backbtn();
    void backbtnSS();
    void Gameplayy();

    // None for a level outside the list (1 to 10).
    static std::optional<ClassicLevelScene> sceneFor(int level);
    static void describe(ClassBuilder<lvlslct>& c);

private:
    void openUnlocked();
};

// A second view of the open levels; it reads the progress once, at its first frame.
class LevelSelection : public Script {
public:
    int unlockedLevels = 0;
    std::vector<Handle<Button>> LevelsToUnlock;

    void start() override;
    void update() override;
    static void describe(ClassBuilder<LevelSelection>& c);
};

// The pause of a classic level: the Back key freezes the level under the pause
// picture and brings it back.
class clicksPlay : public Script {
public:
    static constexpr double kPausedTimeScale = 0.0001;

    Handle<GameObject> interactive;
    Handle<GameObject> pauseImage;
    bool paused = false;

    void start() override;
    void update() override;

    void onPause();
    void onPauseExit();
    void menu();
    void Restart();
    static void describe(ClassBuilder<clicksPlay>& c);
};

}  // namespace tillmark
