#pragma once
// The garage panel of the menu: twenty vehicles on display paths, browsed one
// at a time, bought with cash or unlocked for a while by video, and chosen to
// play the level. `planeselection` sits on the object tagged "guimanager"
// (the video reward refreshes it there). Around it: the cash line and its
// panel, the buttons that leave the garage, the spots that place a vehicle
// when a scene starts, and the garage's browsing and caption helpers. Each
// locked slot's video offer and timer is the slot's timed-unlock panel.
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// The free-cash video: click, the pending flag, the video. Its reward (5000
// cash) is paid when the video has been watched.
void askForFreeCash();
// The button click, through the sound singleton when there is one.
void garageClick();

class planeselection : public Script {
public:
    static constexpr int kLoadFrames = 81;

    std::vector<Handle<GameObject>> planechanger;  // the vehicle models, by slot
    std::vector<Handle<GameObject>> buy_btn;       // entry 0 stays hidden
    std::vector<Handle<GameObject>> select_btn;    // play the level with this slot's vehicle
    std::vector<Handle<GameObject>> temp_btn;      // video unlock of slot k is entry k - 1
    Handle<GameObject> BuyPanel;                   // not enough cash
    Handle<GameObject> Loadingpanel;
    Handle<GameObject> blackpanel;

    void start() override;
    void update() override;

    void select_TEMPO(int slot);
    void buy_PERMANENT(int slot);
    void select_PERMANENT(int slot);
    void watchfreeCash() { askForFreeCash(); }
    void lvlSelectionGO() { garageClick(); }
    static void describe(ClassBuilder<planeselection>& c);

private:
    // One vehicle and the buttons its state allows, without the click.
    void show(int slot);
    Sequence gameplayload();
};

// "COINS :" and the cash, every frame; the cash panel opens and closes.
class totalCash : public Script {
public:
    Handle<Text> cashtotal;
    Handle<GameObject> Opanepanel;

    void update() override;
    void Opanepanelfun();
    void closedfun();
    void watchfreeCash() { askForFreeCash(); }
    static void describe(ClassBuilder<totalCash>& c);
};

// Two ways out of the garage, both straight to "MainMenu".
class CarSelectionManager : public Script {
public:
    void CarslectionBtn();
    void SelectionBack() { CarslectionBtn(); }
    static void describe(ClassBuilder<CarSelectionManager>& c);
};

// Puts its object on the spot tagged `Tag` when the scene starts (position and
// rotation); the "carPos" one first sets the time scale to 1.
template <const char* Tag, bool ResetsTime>
class CarSpot : public Script {
public:
    Handle<GameObject> carps;

    void start() override {
        if (ResetsTime) Time::setTimeScale(1);
        carps = findWithTag(Tag);
        if (!carps) return;
        transform().setPosition(carps->transform().position());
        transform().setRotation(carps->transform().rotation());
    }
    static void describe(ClassBuilder<CarSpot>& c) { c.field("carps", &CarSpot::carps); }
};
inline constexpr char kPosTag[] = "pos";
inline constexpr char kCarPosTag[] = "carPos";
using carpositions = CarSpot<kPosTag, false>;
using carpositionss = CarSpot<kCarPosTag, true>;

// The previous and next arrows: the neighbouring slot of the one shown, round
// the twenty.
class vehicleBrowser : public Script {
public:
    Handle<planeselection> garage;
    void next() { step(1); }
    void previous() { step(-1); }
    static void describe(ClassBuilder<vehicleBrowser>& c);

private:
    void step(int by);
};

// The shown vehicle's name and kind, and each buy button's price.
class garageLabels : public Script {
public:
    Handle<Text> nameLabel;
    Handle<Text> detailLabel;
    std::vector<Handle<Text>> priceLabels;  // entry s: the label on buy button s

    void start() override;
    void update() override;
    static void describe(ClassBuilder<garageLabels>& c);
};

}  // namespace tillmark
