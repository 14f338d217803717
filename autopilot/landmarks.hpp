#pragma once
// The names by which the autopilot finds what a player sees: the controls of
// each screen and the tags of the mission's places. Positions and sizes are
// always read from the scene while it plays; only these names are fixed.
#include <string>
#include <vector>

namespace tillmark::autopilot {

struct Landmarks {
    // The driving screen.
    std::string steeringWheel = "Steer";  // by name
    std::string accelerator = "Accelerator";
    std::string brakePedal = "Brake";
    std::string promptOk = "/Canvas/PromptPanel/OkButton";
    std::string next = "/Canvas/CompletePanel/NextButton";
    std::string reset = "/Canvas/ResetButton";  // puts a stuck vehicle back on the road, where the map has one
    std::string resetKey = "r";
    // The result: a banner first, then the panel once the level has paid out.
    std::vector<std::string> ending = {"/Canvas/CompleteBanner", "/Canvas/FailedBanner"};
    std::string won = "/Canvas/CompletePanel";
    std::string lost = "/Canvas/FailedPanel";
    // Out of a level that is lost: the first of these that can be pressed, in turn.
    std::vector<std::string> leave = {"/Canvas/FailedPanel/MenuButton", "/Canvas/PausePanel/MenuButton",
                                      "/Canvas/PauseButton"};
    std::string timer = "/Canvas/TimerLabel";

    // The mission's places, by tag.
    std::string vehicleTag = "Player";
    std::string toolTag = "tool";
    std::vector<std::string> routeTags = {"chechs", "CheckPoint", "notifier"};
    std::string homeTag = "home";
    std::vector<std::string> cellTags = {"CubeCollider", "fasal", "plough"};
    std::string thresherScript = "DaanyCollider";  // the thresher's volume carries it

    // The way from the first scene into a level: press each in turn ({mode} and
    // {level} stand for the mission's numbers); the backs lead to the modes.
    std::string menuScene = "MainMenu";
    std::string levelScene = "GamePlay";
    std::vector<std::string> menuPath = {"/Canvas/MainPanel/PlayButton", "/Canvas/ModePanel/Modes/Mode{mode}",
                                         "/Canvas/LevelList/Levels/Level{level}", "/Canvas/Garage/Actions/Select0"};
    std::vector<std::string> menuBacks = {"/Canvas/Garage/TopBar/Back", "/Canvas/LevelList/BackButton"};
};

}  // namespace tillmark::autopilot
