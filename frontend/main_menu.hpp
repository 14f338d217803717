#pragma once
// The "MainMenu" hub: `GuiManagers` owns the five menu panels, the Back key,
// the outbound links, the level buttons and the current level number;
// `CameraClass` owns the mode panel, the mode badges and the panel the menu
// opens at when the player comes back from a level. Around them: the chosen
// level's label, the settings panel, the score label, the backdrop's camera
// and the cover a full screen puts over the menu.
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class GuiManagers : public Script {
public:
    static inline int lvlNumber = 0;  // 1-based level being played; 0 at start

    // 0 main panel, 1 level list, 2 exit panel, 3 a panel the menu only hides, 4 garage
    std::vector<Handle<GameObject>> Guipanels;
    Handle<GameObject> Sound_manage;
    Handle<GameObject> black_bg;
    Handle<GameObject> levelsPanel;       // child b: the button of level b + 1
    Handle<GameObject> levelLockedPanel;  // child b: the lock over level button b
    Handle<GameObject> modeselected;
    // Outbound pages.
    std::string storePage = "https://play.google.com/store/apps/details?id=com.velmora.tillmark";
    std::string publisherPage = "https://play.google.com/store/apps/dev?id=Velmora";
    std::string privacyPage = "https://velmora.games/tillmark/privacy";

    void start() override;
    void update() override;

    void GuiButtons(const std::string& button);
    void lvlSelection(int lvl);
    void Openlinks(const std::string& link);
    void soundmanagerz();
    void backfromLevel();
    // 21 frames, then an interstitial.
    void failedads();
    static void describe(ClassBuilder<GuiManagers>& c);

private:
    void refreshLevelButtons();
    void showPanels(int p0, int p1, int p2, int p3, int p4);
};

class CameraClass : public Script {
public:
    std::vector<Handle<GameObject>> CameraclassGO;  // the same five panels as Guipanels
    Handle<GameObject> modeselect;
    Handle<GameObject> levelLockedPanel;
    std::vector<Handle<GameObject>> lockbtn;  // badge k: mode k + 1 not yet at progress 6
    Handle<GameObject> BuyPanel;

    void start() override;
    void update() override;

    void modes(int n);
    void lvlselected();
    void backfrm_modes();
    void closeBuyPanel();
    void watchfreeCash();
    void SelectionBack();
    void CarslectionBtn();
    static void describe(ClassBuilder<CameraClass>& c);

private:
    void showPanels(int p0, int p1, int p2, int p3, int p4);
};

// "LEVELS : " and the current level number, every frame.
class levelselectedtext : public Script {
public:
    Handle<Text> levelselectedt;
    void update() override;
    static void describe(ClassBuilder<levelselectedtext>& c);
};

class settinbtn : public Script {
public:
    Handle<GameObject> settingPanel;
    void settingpanels();
    void close();
    static void describe(ClassBuilder<settinbtn>& c);
};

// The player's score, every frame.
class ACHI : public Script {
public:
    Handle<Text> achii;
    void start() override { show(); }
    void update() override { show(); }
    static void describe(ClassBuilder<ACHI>& c);

private:
    void show();
};

// The menu's backdrop: its camera circles a point of the farm, slowly,
// looking at it, or past it by `yawOffset` so that the point stands to one
// side of the picture.
class BackdropCamera : public Script {
public:
    Handle<GameObject> target;
    float distance = 10;
    float height = 3;
    float lookHeight = 1;
    float degreesPerSecond = 4;
    float angle = 0;      // degrees round the target, 0 = in front of it (its +z side)
    float yawOffset = 0;  // degrees, positive turns the view to the left

    void lateUpdate() override;
    static void describe(ClassBuilder<BackdropCamera>& c);
};

// A screen with a picture and a bar of its own: while its object is shown,
// the objects in `covered` are put away (the menu's top bar and the farm's
// camera, under the garage), and they come back when it goes.
class ScreenCover : public Script {
public:
    std::vector<Handle<GameObject>> covered;

    void onEnable() override { show(false); }
    void onDisable() override { show(true); }
    static void describe(ClassBuilder<ScreenCover>& c);

private:
    void show(bool shown);
};

}  // namespace tillmark
