/*
 * Runs the garage around one stored slot number, carselect_tempo, which says which vehicle is on
 * display. The arrows go through select_TEMPO, whose call to show stores the slot and switches
 * models and buttons, while garageLabels reads the same number each frame for its captions. Buying
 * changes the cash and the bought mark, and planeselection::update then takes the buy and video
 * buttons away. Choosing a vehicle to play stores its slot under a second key, planselectedbig,
 * and starts a delayed load of the level scene.
 */
#include "frontend/garage.hpp"

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "core/vehicles.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/path_follower.hpp"

namespace tillmark {

namespace {

bool isSlot(int s) { return s >= 0 && s < keys::kGarageSlots; }

GameObject* at(const std::vector<Handle<GameObject>>& list, int i) {
    // The negative test comes before the cast, because -1 cast to an unsigned size would become a
    // huge index. Past either end the result is null.
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

void moveForward(GameObject* model, bool forward) {
    if (!model) return;
    if (auto* path = model->getComponent<PathFollower>()) path->setForward(forward);
}

// "20,000": a price is read at a glance.
std::string grouped(int n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come count in threes: in "20000" that is at i =
        // 2, with three left. The test i > 0 keeps "200000" from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

void garageClick() {
    withSound([](Bgsoundscript& s) { s.clicksoundplay(); });
}

void askForFreeCash() {
    garageClick();
    Prefs::setInt(keys::freecash, keys::kRaised);
    withAds([](AdsManager& a) { a.RewardedvideoAD(); });
}

// --- planeselection

void planeselection::start() {
    for (const Handle<GameObject>& model : planechanger) setActive(model, false);
    setActive(at(select_btn, 0), true);
    int slot = 0;
    // With no choice stored yet, slot 0 is written down as the choice as well as shown.
    if (Prefs::hasKey(keys::planselectedbig))
        slot = Prefs::getInt(keys::planselectedbig);
    else
        Prefs::setInt(keys::planselectedbig, 0);
    // The buttons shown are the chosen vehicle's, not slot 0's: pressing play
    // under one vehicle must not start the level with another.
    if (isSlot(slot)) show(slot);
}

void planeselection::update() {
    // show turns on the buy button of whichever slot it is given, slot 0 included, so entry 0 is
    // hidden again each frame.
    setActive(at(buy_btn, 0), false);
    // The text "false" is a one-shot request to redraw the slot on display. Setting it back to
    // "true" stops the redraw, and its click, from repeating each frame.
    if (Prefs::getString(keys::callbuy) == "false") {
        select_TEMPO(Prefs::getInt(keys::carselect_tempo));
        Prefs::setString(keys::callbuy, "true");
    }
    // show turns the buy button on without looking at purchases, so bought slots are corrected
    // here each frame. The loop starts at 1 because slot s has its video button at s - 1. Each
    // slot from 1 up must have a vehicle number, as the result is dereferenced unchecked.
    for (int s = 1; s < keys::kGarageSlots; ++s) {
        if (!keys::isBought(*keys::vehicleOfGarageSlot(s))) continue;
        setActive(at(buy_btn, s), false);
        setActive(at(temp_btn, s - 1), false);
    }
}

void planeselection::select_TEMPO(int s) {
    if (!isSlot(s)) return;
    garageClick();
    setActive(blackpanel, true);
    show(s);
}

void planeselection::show(int s) {
    // Models shown earlier are not switched off here; their path followers are turned backwards,
    // and the chosen one is turned forward at the end.
    for (const Handle<GameObject>& model : planechanger) moveForward(model.get(), false);
    auto hideButtons = [this] {
        for (const Handle<GameObject>& b : select_btn) setActive(b, false);
        for (const Handle<GameObject>& b : buy_btn) setActive(b, false);
    };
    hideButtons();
    Prefs::setInt(keys::carselect_tempo, s);
    Prefs::setString(keys::carselect_tempo_bigbool, "done");
    setActive(at(planechanger, s), true);
    setActive(at(buy_btn, s), true);
    setActive(at(select_btn, s), true);
    // A raised timed unlock leaves the select button alone on screen; otherwise the buy and video
    // offers are on as well. A slot without a vehicle number keeps the buttons set just above.
    if (auto vehicle = keys::vehicleOfGarageSlot(s)) {
        if (Prefs::getInt(keys::timedUnlockKey(*vehicle)) == keys::kRaised) {
            hideButtons();
            setActive(at(buy_btn, s), false);
            setActive(at(select_btn, s), true);
        } else {
            setActive(at(buy_btn, s), true);
            setActive(at(temp_btn, s - 1), true);
        }
    }
    moveForward(at(planechanger, s), true);
}

void planeselection::buy_PERMANENT(int s) {
    garageClick();
    const auto cost = vehicles::price(s);
    // A slot without a price cannot be bought, so the call ends after the click.
    if (!cost) return;
    const int cash = Prefs::getInt(keys::totalCash);
    // Cash equal to the price is enough: 20000 against a price of 20000 passes and leaves 0.
    if (cash < *cost) {
        setActive(BuyPanel, true);
        return;
    }
    // A slot that has a price must also have a vehicle number, since this is dereferenced without
    // a test.
    const int vehicle = *keys::vehicleOfGarageSlot(s);
    Prefs::setInt(keys::totalCash, cash - *cost);
    // The mark stored is the vehicle's own number, not a plain 1.
    Prefs::setInt(keys::boughtKey(vehicle), vehicle);
}

void planeselection::select_PERMANENT(int s) {
    if (!isSlot(s)) return;
    garageClick();
    setActive(blackpanel, true);
    Prefs::setInt(keys::planselectedbig, s);
    setActive(Loadingpanel, true);
    // The sequence waits across frames, so this call returns at once and the ad is requested
    // before the scene load begins.
    startSequence(gameplayload());
    withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

Sequence planeselection::gameplayload() {
    // The wait is counted in frames, not seconds: 81 frames last about 1.35 s at 60 frames a
    // second. The loading panel is already up during it.
    for (int frame = 0; frame < kLoadFrames; ++frame) co_await nextFrame();
    SceneManager::loadSceneAsync("GamePlay");
}

void planeselection::describe(ClassBuilder<planeselection>& c) {
    c.field("planechanger", &planeselection::planechanger)
        .field("buy_btn", &planeselection::buy_btn)
        .field("select_btn", &planeselection::select_btn)
        .field("temp_btn", &planeselection::temp_btn)
        .field("BuyPanel", &planeselection::BuyPanel)
        .field("Loadingpanel", &planeselection::Loadingpanel)
        .field("blackpanel", &planeselection::blackpanel);
    c.method("select_TEMPO", &planeselection::select_TEMPO)
        .method("buy_PERMANENT", &planeselection::buy_PERMANENT)
        .method("select_PERMANENT", &planeselection::select_PERMANENT)
        .method("watchfreeCash", &planeselection::watchfreeCash)
        .method("lvlSelectionGO", &planeselection::lvlSelectionGO);
}

// --- the cash line

void totalCash::update() {
    if (Text* t = cashtotal.get()) t->text = "COINS :" + std::to_string(Prefs::getInt(keys::totalCash));
}

void totalCash::Opanepanelfun() {
    garageClick();
    setActive(Opanepanel, true);
}

void totalCash::closedfun() {
    garageClick();
    setActive(Opanepanel, false);
    // The number is the level last picked through GuiManagers::lvlSelection, so closing the panel
    // brings an ad only for level 2 and up.
    if (GuiManagers::lvlNumber > 1) withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

void totalCash::describe(ClassBuilder<totalCash>& c) {
    c.field("cashtotal", &totalCash::cashtotal).field("Opanepanel", &totalCash::Opanepanel);
    c.method("Opanepanelfun", &totalCash::Opanepanelfun)
        .method("closedfun", &totalCash::closedfun)
        .method("watchfreeCash", &totalCash::watchfreeCash);
}

// --- leaving, spots, browsing

void CarSelectionManager::CarslectionBtn() { SceneManager::loadScene("MainMenu"); }

void CarSelectionManager::describe(ClassBuilder<CarSelectionManager>& c) {
    c.method("CarslectionBtn", &CarSelectionManager::CarslectionBtn)
        .method("SelectionBack", &CarSelectionManager::SelectionBack);
}

void vehicleBrowser::step(int by) {
    planeselection* g = garage.get();
    if (!g) return;
    int s = Prefs::getInt(keys::carselect_tempo);
    // A stored slot outside the range counts as 0 before the step is taken.
    if (!isSlot(s)) s = 0;
    // Adding the slot count before the remainder keeps the sum from going negative: back from slot
    // 0 is (0 - 1 + 20) % 20 = 19, and on from 19 is 40 % 20 = 0.
    g->select_TEMPO((s + by + keys::kGarageSlots) % keys::kGarageSlots);
}

void vehicleBrowser::describe(ClassBuilder<vehicleBrowser>& c) {
    c.field("garage", &vehicleBrowser::garage);
    c.method("next", &vehicleBrowser::next).method("previous", &vehicleBrowser::previous);
}

void garageLabels::start() {
    // Prices are written once, here, while the captions follow the slot in update. A label whose
    // slot has no price keeps the text it came with.
    for (std::size_t s = 0; s < priceLabels.size(); ++s)
        if (Text* t = priceLabels[s].get())
            if (auto cost = vehicles::price(static_cast<int>(s))) t->text = "BUY  " + grouped(*cost);
    update();
}

void garageLabels::update() {
    const int s = Prefs::getInt(keys::carselect_tempo);
    // A stored slot out of range leaves the captions as they were and keeps looks from being asked
    // for a slot that does not exist.
    if (!isSlot(s)) return;
    const vehicles::Looks& l = vehicles::looks(s);
    if (Text* t = nameLabel.get()) t->text = l.name;
    // Slots count from 0 but are shown from 1, so slot 4 ends in "5 / 20".
    if (Text* t = detailLabel.get())
        t->text = std::string(vehicles::sizeName(l.size)) + (vehicles::hasCab(l.style) ? "  |  CAB" : "  |  OPEN SEAT") + "  |  " +
                  std::to_string(s + 1) + " / " + std::to_string(keys::kGarageSlots);
}

void garageLabels::describe(ClassBuilder<garageLabels>& c) {
    c.field("nameLabel", &garageLabels::nameLabel)
        .field("detailLabel", &garageLabels::detailLabel)
        .field("priceLabels", &garageLabels::priceLabels);
}

TILLMARK_REGISTER(planeselection);
TILLMARK_REGISTER(totalCash);
TILLMARK_REGISTER(CarSelectionManager);
// This and the next are two instances of the CarSpot template, and each is registered under its
// own alias.
TILLMARK_REGISTER(carpositions);
TILLMARK_REGISTER(carpositionss);
TILLMARK_REGISTER(vehicleBrowser);
TILLMARK_REGISTER(garageLabels);

}  // namespace tillmark
