#pragma once
// The garage panel of the menu: choosing the vehicle starts the level, and the
// cash line with its panel of free cash. `planeselection` sits on the object
// tagged "guimanager".
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// The free-cash video: its reward (5000 cash) is paid when the video has been watched.
void askForFreeCash();

class planeselection : public Script {
public:
    std::vector<Handle<GameObject>> planechanger;  // the vehicle models, by garage slot
    std::vector<Handle<GameObject>> select_btn;     // play the level with this slot's vehicle
    Handle<GameObject> Loadingpanel;
    Handle<GameObject> blackpanel;

    void start() override;
    void select_PERMANENT(int slot);
    static void describe(ClassBuilder<planeselection>& c);

private:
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

}  // namespace tillmark
