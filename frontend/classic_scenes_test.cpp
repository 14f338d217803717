/*
 * Plays the classic scenes through a whole game host: the tests load a scene, click buttons by
 * their path or press the Back key, run a number of frames and then look at the scene, the
 * preferences or the time scale. The fixture gives each test its own host and the helpers for
 * these steps. Where no button leads to a case, a test calls the script's method directly. Frame
 * counts matter throughout, because scripts start, sequences wait and scenes load as frames pass.
 */
#include "frontend/classic_scenes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gameplay/drive_controllers.hpp"
#include "gameplay/props.hpp"
#include "platform/services/system_services.hpp"
#include "platform/host/game_host.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

// GoogleTest builds a new fixture for each test, so progress stored by one test does not come from
// another's host.
class ClassicScenesTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    Engine& engine() { return host.engine(); }
    // Each step is the same 1/60 s whatever the machine's speed, so 180 frames are always 3
    // seconds of play.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine().frame(kFrame);
    }
    // The extra frame lets the scripts of the new scene start, so callers can check the result of
    // start() at once. A failed ASSERT leaves only this helper, and the calling test goes on.
    void load(const std::string& scene) {
        ASSERT_TRUE(host.loadNow(scene)) << scene;
        frames(1);
    }
    Button& button(const std::string& path) {
        GameObject* o = engine().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->getComponent<Button>();
    }
    // One frame sees the key go down and the next sees it released, so two calls in a row count as
    // two separate presses.
    void pressBack() {
        Input::keyDown("escape");
        frames(1);
        Input::keyUp("escape");
        frames(1);
    }

    GameHost host{{"", "", 7, {}}};
};

// A level scene the player can finish: a tractor to drive, the goal that
// records the run, and the pause.
void expectPlayableLevel(Engine& engine, const std::string& scene) {
    SCOPED_TRACE(scene);
    EXPECT_GE(engine.activeScene().buildIndex, 0) << "not in the build list, so Restart cannot reload it";
    auto* tractor = engine.findFirst<TractorControlFLAT>();
    ASSERT_NE(tractor, nullptr);
    EXPECT_TRUE(tractor->gameObject().compareTag("Tractor")) << "the goal only answers to a tractor";
    EXPECT_NE(engine.find("Steer"), nullptr);
    auto* goal = engine.findFirst<LightWithTractor>();
    ASSERT_NE(goal, nullptr);
    ASSERT_NE(goal->success.get(), nullptr);
    EXPECT_FALSE(goal->success->activeSelf());
    auto* pause = engine.findFirst<clicksPlay>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->interactive && pause->pauseImage);
}

TEST_F(ClassicScenesTest, EveryLevelButtonOpensAPlayableLevel) {
    // Levels 8 to 10 replay the scenes of 5 to 7; 7 and 10 go by build index.
    const ClassicLevelScene expected[] = {{"Start Up"}, {"Level 1"}, {"Spray"}, {"Level 2"}, {"Level 3"},
                                          {"Trolly"},   {"", 8},     {"Level 3"}, {"Trolly"}, {"", 8}};
    // Opens the whole list: button b is pressable when b is no more than the stored number, and
    // the tenth button is number 9.
    Prefs::setInt("levels", 10);
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        const ClassicLevelScene& want = expected[level - 1];
        EXPECT_EQ(lvlslct::sceneFor(level), want);
        std::string name = want.name;
        if (name.empty()) {
            ASSERT_LT(want.buildIndex, static_cast<int>(engine().buildList().size()));
            // Levels 7 and 10 have only a build index, so the list supplies the name that is
            // compared with the active scene below.
            name = engine().buildList()[static_cast<std::size_t>(want.buildIndex)];
        }
        // Each round starts from the menu again, because the round before ended inside a level.
        load("Main Menu");
        ASSERT_TRUE(button("/Canvas/PlayButton").click());
        ASSERT_TRUE(button("/Canvas/LevelList/Level" + std::to_string(level)).click());
        EXPECT_EQ(Prefs::getInt("levelselect"), level);
        // Checked before any frame runs: the loading screen has to appear with the press, not
        // after the wait.
        EXPECT_TRUE(engine().findPath("/Canvas/Loading")->activeSelf());
        frames(lvlslct::kLoadFrames + 4);  // the wait, then a load in the background
        ASSERT_EQ(engine().activeScene().name, name);
        expectPlayableLevel(engine(), name);
    }
}

TEST_F(ClassicScenesTest, OutsideTheListNothingLoads) {
    for (int level : {0, 11, -1}) EXPECT_FALSE(lvlslct::sceneFor(level)) << level;
    load("Main Menu");
    // The list has ten buttons and none for 11, so the method is called directly.
    engine().findFirst<lvlslct>()->selection(11);
    // At 161 frames this is longer than the 155 that suffice for a real level in the test above,
    // so a load that was going to happen would have shown.
    frames(lvlslct::kLoadFrames + 10);
    EXPECT_EQ(engine().activeScene().name, "Main Menu");
}

TEST_F(ClassicScenesTest, LevelButtonsOpenUpToTheHighestCompletedLevel) {
    struct Case {
        int levels;  // -100: no key stored
        int open;    // buttons 0..open-1 pressable
    };
    // With n stored, buttons 0 to n open, so 3 gives four. Both 9 and 25 give all ten, and -1
    // keeps even the first one shut.
    const Case cases[] = {{-100, 1}, {0, 1}, {3, 4}, {9, 10}, {25, 10}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        if (c.levels == -100)
            Prefs::setString("levels", "");  // another type reads as missing
        else
            Prefs::setInt("levels", c.levels);
        // Loading again also brings back fresh buttons. The scripts only open buttons, so without
        // this the last case would still find the ten opened by 25.
        load("Main Menu");
        auto* list = engine().findFirst<lvlslct>();
        auto* badges = engine().findFirst<LevelSelection>();
        ASSERT_EQ(list->LevelsToUnlock.size(), 10u);
        ASSERT_EQ(badges->LevelsToUnlock.size(), 10u);
        for (int b = 0; b < 10; ++b) {
            EXPECT_EQ(list->LevelsToUnlock[b]->interactable, b < c.open) << "list button " << b;
            EXPECT_EQ(badges->LevelsToUnlock[b]->interactable, b < c.open) << "badge " << b;
        }
    }
}

TEST_F(ClassicScenesTest, OnlyTheLevelListFollowsProgressWhileTheMenuIsOpen) {
    Prefs::setInt("levels", 1);
    load("Main Menu");
    // Changed behind the open menu. The list reads its progress in each update, so one frame is
    // enough for it to follow.
    Prefs::setInt("levels", 4);
    frames(1);
    auto* list = engine().findFirst<lvlslct>();
    auto* badges = engine().findFirst<LevelSelection>();
    EXPECT_EQ(list->unlockedLevels, 4);
    EXPECT_TRUE(list->LevelsToUnlock[4]->interactable);
    EXPECT_EQ(badges->unlockedLevels, 1);
    // The badges still hold the 1 read at their start, which opens badges 0 and 1 and leaves
    // number 2 shut.
    EXPECT_FALSE(badges->LevelsToUnlock[2]->interactable);
}

TEST_F(ClassicScenesTest, ReturningFromACompletedLevelOpensTheList) {
    // The menu reacts to this one value only, so 10 here has to stay equal to keys::kRaised.
    Prefs::setInt("succcessful", 10);
    load("Main Menu");
    EXPECT_EQ(Prefs::getInt("succcessful"), 0);
    EXPECT_TRUE(engine().findPath("/Canvas/LevelList")->activeSelf());
    EXPECT_FALSE(engine().findPath("/Canvas/Loading")->activeSelf());
    load("Main Menu");  // consumed: a later visit starts on the main screen
    EXPECT_FALSE(engine().findPath("/Canvas/LevelList")->activeSelf());
}

TEST_F(ClassicScenesTest, YesInTheQuitDialogueQuits) {
    load("Main Menu");
    ASSERT_TRUE(button("/Canvas/QuitButton").click());
    // The first button only opens the dialogue; the request comes with Yes. It is a flag on the
    // engine, so the test can read it afterwards.
    EXPECT_FALSE(engine().quitRequested());
    ASSERT_TRUE(button("/Canvas/QuitDialogue/YesButton").click());
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(ClassicScenesTest, MoreGamesAsksForThePublishersPage) {
    load("Main Menu");
    const SystemServices& links = SystemServices::of(engine());
    ASSERT_TRUE(button("/Canvas/MoreButton").click());
    EXPECT_EQ(links.linksOpened(), 1);
    EXPECT_EQ(links.lastLink(), engine().findFirst<mainmenuScript>()->moreGamesPage);
}

TEST_F(ClassicScenesTest, TheListsDirectWaysOut) {
    load("Main Menu");
    engine().findFirst<lvlslct>()->Gameplayy();
    // This way in skips the 151-frame wait, so a few frames for the background load are enough.
    frames(4);
    EXPECT_EQ(engine().activeScene().name, "Start Up");
    load("Main Menu");
    engine().findFirst<lvlslct>()->backbtn();
    frames(1);
    EXPECT_EQ(engine().activeScene().buildIndex, 1);
}

TEST_F(ClassicScenesTest, PauseFollowsTheBackKeyAndThePanelButtons) {
    load("Spray");
    auto* pause = engine().findFirst<clicksPlay>();
    // Both pointers stay usable to the end, because pausing hides and shows these objects and the
    // test never loads another scene.
    GameObject* panel = pause->pauseImage.get();
    GameObject* controls = pause->interactive.get();
    pressBack();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_DOUBLE_EQ(engine().timeScale(), clicksPlay::kPausedTimeScale);
    ASSERT_TRUE(button("/Canvas/PausePanel/ResumeButton").click());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_DOUBLE_EQ(engine().timeScale(), 1);
    pressBack();  // after Resume the first press pauses again
    EXPECT_TRUE(panel->activeSelf());
    pressBack();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    ASSERT_TRUE(button("/Canvas/Controls/PauseButton").click());
    pressBack();  // and after the on-screen button the first press resumes
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_DOUBLE_EQ(engine().timeScale(), 1);
}

TEST_F(ClassicScenesTest, RestartReloadsTheLevelAndMenuLeavesForTheFirstScene) {
    load("Spray");
    GameObject* tractor = engine().findPath("/Tractor");
    // Kept as a number, since the restart replaces the scene and the tractor in it. For the same
    // reason the tractor is looked up by path again after the reload.
    const float startZ = tractor->transform().position().z;
    tractor->getComponent<TractorControlFLAT>()->onRace();
    frames(180);
    // The tractor must really have left its place, or finding it at startZ after the restart would
    // prove nothing.
    ASSERT_GT(engine().findPath("/Tractor")->transform().position().z, startZ + 3);
    engine().findFirst<clicksPlay>()->onPause();
    ASSERT_TRUE(button("/Canvas/PausePanel/RestartButton").click());
    frames(2);
    EXPECT_EQ(engine().activeScene().name, "Spray");
    EXPECT_DOUBLE_EQ(engine().timeScale(), 1);
    EXPECT_NEAR(engine().findPath("/Tractor")->transform().position().z, startZ, 0.1);

    // Paused a second time because Restart has already set the scale to 1. Only from a paused
    // level does the last check show that the Menu button restores it as well.
    engine().findFirst<clicksPlay>()->onPause();
    ASSERT_TRUE(button("/Canvas/PausePanel/MenuButton").click());
    frames(2);
    EXPECT_EQ(engine().activeScene().buildIndex, 0);
    EXPECT_DOUBLE_EQ(engine().timeScale(), 1);
}

}  // namespace
}  // namespace tillmark
