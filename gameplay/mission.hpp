#pragma once
// The mission of a GamePlay level: the stage machine on the player's vehicle,
// the task prompts, the level setup, and the small scripts around them.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// On the player's vehicle: advances "allfollow" through the marker volumes and
// the field progress, and asks for completion when the vehicle comes home.
class toolCheckPointHome : public Script {
public:
    Handle<GameObject> blackpanel;
    std::vector<Handle<GameObject>> alltractortools;  // tool model of level i + 1
    std::vector<Handle<GameObject>> gameslevel;       // object group of level i + 1
    Handle<Slider> fasalfill;
    Handle<Text> tt;
    bool ads = false;
    bool onetimez = true;
    Handle<GameObject> introotext;
    bool allfollowone = false;
    Handle<GameObject> arrowenabledisable;

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void LoadLevelSpray();
    static void describe(ClassBuilder<toolCheckPointHome>& c);

private:
    void showGroupChild(std::size_t child);
    void showBar(bool on);
};

// What a task prompt shows for a stage, level and mode.
struct PromptSpec {
    std::optional<std::string> text;
    bool blackPanel = false;
    bool interstitial = false;  // ADSz: an interstitial 21 frames later
};
PromptSpec promptFor(int stage, int level, int mode);

// On the prompt panel: holds the countdown and the brake while it is shown.
class introo : public Script {
public:
    Handle<Text> introtext;
    Handle<GameObject> brakeapplied;  // carries the vehicle's on-screen brake button
    bool onett = false;
    Handle<GameObject> blackpanel;

    void start() override;
    void update() override;
    void offfadde();
    Sequence ADSz();
    static void describe(ClassBuilder<introo>& c);

private:
    void holdBrake(bool held);
    // The prompt for the stage, level and mode it was worked out for, so a
    // prompt on screen is not written out again every frame.
    PromptSpec prompt_;
    int promptStage_ = -1, promptLevel_ = -1, promptMode_ = -1;
};

// Level setup: the chosen tractor (or the harvester on level 6) at the level's start.
class Level2Enable : public Script {
public:
    Handle<GameObject> LevelStart;
    std::vector<Handle<GameObject>> Player;  // by garage slot ("planselectedbig")
    Handle<GameObject> harvesters;
    std::vector<Handle<GameObject>> gameslevel;

    void start() override;
    void TractorPartions();
    void TractorSelections();
    static void describe(ClassBuilder<Level2Enable>& c);

private:
    GameObject* chosenTractor() const;
};

// Route markers vanish once the field is entered.
class destroyedcheckpoint : public Script {
public:
    void update() override;
    static void describe(ClassBuilder<destroyedcheckpoint>&) {}
};

// The cotton model, shown in the cotton mode only.
class activnow : public Script {
public:
    Handle<GameObject> cotton;
    void start() override;
    static void describe(ClassBuilder<activnow>& c);
};

// Cotton in the cotton mode; the wheat model stands for every other crop.
class activnowcotton : public Script {
public:
    Handle<GameObject> cotton;
    Handle<GameObject> wheat;
    void update() override;
    static void describe(ClassBuilder<activnowcotton>& c);
};

// A hint that hides itself after 5 s.
class handactivee : public Script {
public:
    void start() override;
    void hands();
    static void describe(ClassBuilder<handactivee>& c);
};

// The level-number label.
class clicktoenabled : public Script {
public:
    void update() override;
    static void describe(ClassBuilder<clicktoenabled>&) {}
};

// Hides its object again a moment after it is shown (the black panel that
// dims the screen at each marker).
class PanelAutoHide : public Script {
public:
    float seconds = 1.5f;
    void onEnable() override;
    void hide();
    static void describe(ClassBuilder<PanelAutoHide>& c);
};

// Rotating captions of a loading screen.
class descriptionzz : public Script {
public:
    Handle<Text> description_Text;
    void onEnable() override;
    void onee();
    void twoo();
    void three();
    void fourr();
    void fivee();
    static void describe(ClassBuilder<descriptionzz>& c);

private:
    void caption(const char* text);
};

}  // namespace tillmark
