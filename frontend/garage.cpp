#include "frontend/garage.hpp"

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "frontend/sound.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

namespace {
constexpr int kLoadFrames = 81;

bool isSlot(int s) { return s >= 0 && s < keys::kGarageSlots; }

GameObject* at(const std::vector<Handle<GameObject>>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
}  // namespace

void askForFreeCash() {
    clickSound();
    Prefs::setInt(keys::freecash, keys::kRaised);
    withAds([](AdsManager& a) { a.RewardedvideoAD(); });
}

void planeselection::start() {
    for (const Handle<GameObject>& model : planechanger) setActive(model, false);
    setActive(at(select_btn, 0), true);
    int slot = 0;
    if (Prefs::hasKey(keys::planselectedbig)) slot = Prefs::getInt(keys::planselectedbig);
    else Prefs::setInt(keys::planselectedbig, 0);
    setActive(at(planechanger, slot), true);
}

void planeselection::select_PERMANENT(int slot) {
    if (!isSlot(slot)) return;
    clickSound();
    setActive(blackpanel, true);
    Prefs::setInt(keys::planselectedbig, slot);
    setActive(Loadingpanel, true);
    startSequence(gameplayload());
    withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

Sequence planeselection::gameplayload() {
    for (int frame = 0; frame < kLoadFrames; ++frame) co_await nextFrame();
    SceneManager::loadSceneAsync("GamePlay");
}

void planeselection::describe(ClassBuilder<planeselection>& c) {
    c.field("planechanger", &planeselection::planechanger)
        .field("select_btn", &planeselection::select_btn)
        .field("Loadingpanel", &planeselection::Loadingpanel)
        .field("blackpanel", &planeselection::blackpanel);
    c.method("select_PERMANENT", &planeselection::select_PERMANENT);
}

void totalCash::update() {
    if (Text* t = cashtotal.get()) t->text = "COINS :" + std::to_string(Prefs::getInt(keys::totalCash));
}

void totalCash::Opanepanelfun() {
    clickSound();
    setActive(Opanepanel, true);
}

void totalCash::closedfun() {
    clickSound();
    setActive(Opanepanel, false);
    if (GuiManagers::lvlNumber > 1) withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

void totalCash::describe(ClassBuilder<totalCash>& c) {
    c.field("cashtotal", &totalCash::cashtotal).field("Opanepanel", &totalCash::Opanepanel);
    c.method("Opanepanelfun", &totalCash::Opanepanelfun)
        .method("closedfun", &totalCash::closedfun)
        .method("watchfreeCash", &totalCash::watchfreeCash);
}

TILLMARK_REGISTER(planeselection);
TILLMARK_REGISTER(totalCash);

}  // namespace tillmark
