/*
 * Runs the main menu by switching sets of up to five panels on and off. GuiManagers answers named
 * buttons, the back key and the level choice; CameraClass handles the mode choice and the panel a
 * returning player lands on. The two work together through the preferences: CameraClass::modes
 * puts the locks back, stores the mode and raises onetime_mode, and GuiManagers::update then opens
 * the levels that mode's progress allows. The level number is shared through
 * GuiManagers::lvlNumber, which also decides whether some buttons bring an ad. Small scripts for
 * captions, settings and the circling backdrop camera follow.
 */
#include "frontend/main_menu.hpp"

#include <cmath>

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "frontend/garage.hpp"
#include "frontend/sound.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/services/system_services.hpp"

namespace tillmark {

namespace {
constexpr int kMainPanel = 0;
constexpr int kExitPanel = 2;
constexpr int kFailedAdsFrames = 20;  // the interstitial comes once the counter exceeds this
constexpr int kBadgeProgress = 6;

// Taking an array of exactly five means a call cannot pass more flags than that. A shorter panel
// list uses just the flags it has entries for.
void setPanels(const std::vector<Handle<GameObject>>& panels, const int (&shown)[5]) {
    for (std::size_t i = 0; i < panels.size() && i < 5; ++i) setActive(panels[i], shown[i] != 0);
}

// A missing entry or an empty handle counts as not shown. It is the panel's own switch that is
// read, whatever its parents are set to.
bool shown(const std::vector<Handle<GameObject>>& panels, int i) {
    const GameObject* p = static_cast<std::size_t>(i) < panels.size() ? panels[i].get() : nullptr;
    return p && p->activeSelf();
}
}  // namespace

// --- GuiManagers

void GuiManagers::start() {
    // The menu runs at normal speed whatever time scale the scene before it left.
    Time::setTimeScale(1);
    Prefs::setString(keys::onetime_mode, "done");
    refreshLevelButtons();
}

void GuiManagers::update() {
    // The text "done" is a one-shot request, raised by start and by CameraClass::modes. Writing
    // "no" first keeps the refresh from running each frame.
    if (Prefs::getString(keys::onetime_mode) == "done") {
        Prefs::setString(keys::onetime_mode, "no");
        refreshLevelButtons();
    }
    if (!Input::backPressed()) return;
    // Back swaps the main and exit panels. When neither is up, the key does nothing here.
    if (shown(Guipanels, kMainPanel)) {
        setActive(Guipanels[kMainPanel], false);
        // The main panel's entry is known to exist, because shown has just found it active; the
        // exit panel's has not been checked yet.
        if (static_cast<std::size_t>(kExitPanel) < Guipanels.size()) setActive(Guipanels[kExitPanel], true);
    } else if (shown(Guipanels, kExitPanel)) {
        setActive(Guipanels[kMainPanel], true);
        setActive(Guipanels[kExitPanel], false);
    }
}

void GuiManagers::refreshLevelButtons() {
    // A stored mode without a progress key leaves buttons and locks as they are.
    auto key = keys::modeProgressKey(Prefs::getInt(keys::modeselectionz));
    if (!key) return;
    int progress = Prefs::getInt(*key);
    // Buttons are only ever made pressable here; the locks over them are what a
    // mode choice puts back.
    for (int b = 0; b <= progress; ++b) {
        GameObject* button = levelsPanel ? levelsPanel->child(static_cast<std::size_t>(b)) : nullptr;
        if (!button) break;
        if (Button* c = button->getComponent<Button>()) c->interactable = true;
    }
    // Locks sit in a panel of their own, so they get their own loop, which ends at that panel's
    // last child even if the number of buttons differs.
    for (int b = 0; b <= progress; ++b) {
        GameObject* lock = levelLockedPanel ? levelLockedPanel->child(static_cast<std::size_t>(b)) : nullptr;
        if (!lock) break;
        lock->setActive(false);
    }
}

void GuiManagers::showPanels(int p0, int p1, int p2, int p3, int p4) {
    setActive(black_bg, true);
    setPanels(Guipanels, {p0, p1, p2, p3, p4});
}

// The text that comes with the button picks the branch. A text that matches none changes no panel
// but still makes the click.
void GuiManagers::GuiButtons(const std::string& button) {
    if (button == "Play") {
        showPanels(0, 0, 0, 0, 0);
        setActive(modeselected, true);
        sendLevelEvent("menu");
    } else if (button == "Exit") {
        showPanels(0, 0, 1, 0, 0);
        withAds([](AdsManager& a) {
            a.showSecondaryInterstitial();
            a.showBannerMediums();
        });
    } else if (button == "Back") {
        showPanels(1, 0, 0, 0, 0);
    } else if (button == "BackFromSelection") {
        // This opens the second panel, the same pattern that CameraClass::modes shows once a mode
        // is chosen.
        showPanels(0, 1, 0, 0, 0);
        setActive(modeselected, false);
    } else if (button == "BackFromLevels") {
        showPanels(0, 0, 0, 0, 0);
        setActive(modeselected, true);
        withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
    } else if (button == "Yes") {
        Engine::current().requestQuit();
    } else if (button == "No") {
        showPanels(1, 0, 0, 0, 0);
        // Takes down the medium banner that "Exit" put up.
        withAds([](AdsManager& a) { a.hideBannerMedium(); });
    } else if (button == "ppolicy") {
        SystemServices::of(Engine::current()).openLink(privacyPage);
    }
    clickSound();
}

void GuiManagers::lvlSelection(int lvl) {
    clickSound();
    // The number outlives this panel: the level caption shows it, and the garage and CameraClass
    // compare it with 1 before asking for an ad.
    lvlNumber = lvl;
    // Brings up the fifth panel, the same pattern CameraClass::start uses when garagego is raised.
    showPanels(0, 0, 0, 0, 1);
    setActive(modeselected, false);
    sendLevelEvent("levels");
}

void GuiManagers::Openlinks(const std::string& link) {
    if (link == "Rate") SystemServices::of(Engine::current()).openLink(storePage);
    else if (link == "more") SystemServices::of(Engine::current()).openLink(publisherPage);
    else return;
    clickSound();
}

void GuiManagers::soundmanagerz() { setActive(Sound_manage, true); }

void GuiManagers::backfromLevel() { clickSound(); }

void GuiManagers::failedads() { startSequence(adAfterFrames(kFailedAdsFrames, &AdsManager::ShowInterstitialAd)); }

void GuiManagers::describe(ClassBuilder<GuiManagers>& c) {
    c.field("Guipanels", &GuiManagers::Guipanels)
        .field("Sound_manage", &GuiManagers::Sound_manage)
        .field("black_bg", &GuiManagers::black_bg)
        .field("levelsPanel", &GuiManagers::levelsPanel)
        .field("levelLockedPanel", &GuiManagers::levelLockedPanel)
        .field("modeselected", &GuiManagers::modeselected)
        .field("storePage", &GuiManagers::storePage)
        .field("publisherPage", &GuiManagers::publisherPage)
        .field("privacyPage", &GuiManagers::privacyPage);
    c.method("GuiButtons", &GuiManagers::GuiButtons)
        .method("lvlSelection", &GuiManagers::lvlSelection)
        .method("Openlinks", &GuiManagers::Openlinks)
        .method("soundmanagerz", &GuiManagers::soundmanagerz)
        .method("backfromLevel", &GuiManagers::backfromLevel)
        .method("failedads", &GuiManagers::failedads);
}

// --- CameraClass

void CameraClass::start() {
    Time::setTimeScale(1);
    // A raised completNext asks for the second panel on arrival. Overwriting it with 100 uses the
    // request up, so the next visit opens normally.
    if (Prefs::getInt(keys::completNext) == keys::kRaised) {
        showPanels(0, 1, 0, 0, 0);
        Prefs::setInt(keys::completNext, 100);
    }
    withAds([](AdsManager& a) {
        a.showBannerTopRight();
        a.hideBannerMedium();
    });
    // This test comes after the completNext one, so if both flags are raised the fifth panel
    // replaces the second.
    if (Prefs::getInt(keys::garagego) == keys::kRaised) {
        showPanels(0, 0, 0, 0, 1);
        Prefs::setInt(keys::garagego, 0);
    }
}

void CameraClass::update() {
    // The first mode at progress 6 lifts its badge; the later ones are not looked at.
    for (int k = 0; k < keys::kModeCount; ++k) {
        // Modes are numbered from 1 and badges from 0, so mode 2 lifts lockbtn[1].
        if (Prefs::getInt(*keys::modeProgressKey(k + 1)) < kBadgeProgress) continue;
        if (static_cast<std::size_t>(k) < lockbtn.size()) setActive(lockbtn[k], false);
        return;
    }
}

void CameraClass::showPanels(int p0, int p1, int p2, int p3, int p4) { setPanels(CameraclassGO, {p0, p1, p2, p3, p4}); }

void CameraClass::modes(int n) {
    // The flag is picked up by GuiManagers::update, not during this call, so by then the locks are
    // back and the new mode is stored. Without it the locks put back below would stay over levels
    // already reached.
    Prefs::setString(keys::onetime_mode, "done");
    showPanels(0, 1, 0, 0, 0);
    setActive(modeselect, false);
    if (GameObject* locks = levelLockedPanel.get())
        for (GameObject* lock : locks->children()) lock->setActive(true);
    // A number that is not a mode leaves the earlier mode stored, and the refresh then works from
    // that one.
    if (keys::modeProgressKey(n)) Prefs::setInt(keys::modeselectionz, n);
    if (GuiManagers::lvlNumber > 1) withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

// Returns to the mode choice by hiding the five panels and showing modeselect.
void CameraClass::lvlselected() {
    showPanels(0, 0, 0, 0, 0);
    setActive(modeselect, true);
}

void CameraClass::backfrm_modes() {
    showPanels(1, 0, 0, 0, 0);
    setActive(modeselect, false);
    withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

void CameraClass::closeBuyPanel() {
    clickSound();
    setActive(BuyPanel, false);
    if (GuiManagers::lvlNumber > 1) withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

void CameraClass::watchfreeCash() { askForFreeCash(); }

void CameraClass::SelectionBack() {
    clickSound();
    // Leads to the same scene as CarslectionBtn, but through the asynchronous load.
    SceneManager::loadSceneAsync("MainMenu");
}

void CameraClass::CarslectionBtn() {
    clickSound();
    SceneManager::loadScene("MainMenu");
}

void CameraClass::describe(ClassBuilder<CameraClass>& c) {
    c.field("CameraclassGO", &CameraClass::CameraclassGO)
        .field("modeselect", &CameraClass::modeselect)
        .field("levelLockedPanel", &CameraClass::levelLockedPanel)
        .field("lockbtn", &CameraClass::lockbtn)
        .field("BuyPanel", &CameraClass::BuyPanel);
    c.method("modes", &CameraClass::modes)
        .method("lvlselected", &CameraClass::lvlselected)
        .method("backfrm_modes", &CameraClass::backfrm_modes)
        .method("closeBuyPanel", &CameraClass::closeBuyPanel)
        .method("watchfreeCash", &CameraClass::watchfreeCash)
        .method("SelectionBack", &CameraClass::SelectionBack)
        .method("CarslectionBtn", &CameraClass::CarslectionBtn);
}

// --- the small ones

void levelselectedtext::update() {
    if (Text* t = levelselectedt.get()) t->text = "LEVELS : " + std::to_string(GuiManagers::lvlNumber);
}

void levelselectedtext::describe(ClassBuilder<levelselectedtext>& c) {
    c.field("levelselectedt", &levelselectedtext::levelselectedt);
}

void settinbtn::settingpanels() {
    setActive(settingPanel, true);
    clickSound();
}

void settinbtn::close() {
    setActive(settingPanel, false);
    clickSound();
}

void settinbtn::describe(ClassBuilder<settinbtn>& c) {
    c.field("settingPanel", &settinbtn::settingPanel);
    c.method("settingpanels", &settinbtn::settingpanels).method("close", &settinbtn::close);
}

// The score is written when show is called and is not followed afterwards, unlike the level
// caption above, which is rewritten each frame.
void ACHI::show() {
    if (Text* t = achii.get()) t->text = std::to_string(Prefs::getInt(keys::Completedscore));
}

void ACHI::describe(ClassBuilder<ACHI>& c) { c.field("achii", &ACHI::achii); }

void BackdropCamera::lateUpdate() {
    const GameObject* t = target.get();
    if (!t) return;
    // The remainder keeps the angle small, so a menu left open for hours does not lose float
    // precision. At 359 degrees, a step of 3 gives 362 and wraps to 2.
    angle = std::fmod(angle + degreesPerSecond * static_cast<float>(Time::deltaTime()), 360.0f);
    float a = angle * kDeg2Rad;
    Vec3 centre = t->transform().position();
    // The camera circles in the horizontal plane: angle 0 puts it at +z from the target and 90 at
    // +x, both at distance and raised by height.
    transform().setPosition(centre + Vec3{std::sin(a) * distance, height, std::cos(a) * distance});
    transform().lookAt(centre + Vec3{0, lookHeight, 0});
    // The turn has to follow lookAt, which sets the rotation afresh and would wipe it out. It
    // moves the target off the middle of the picture.
    transform().rotate({0, -yawOffset, 0}, true);
}

void BackdropCamera::describe(ClassBuilder<BackdropCamera>& c) {
    c.field("target", &BackdropCamera::target)
        .field("distance", &BackdropCamera::distance)
        .field("height", &BackdropCamera::height)
        .field("lookHeight", &BackdropCamera::lookHeight)
        .field("degreesPerSecond", &BackdropCamera::degreesPerSecond)
        .field("angle", &BackdropCamera::angle)
        .field("yawOffset", &BackdropCamera::yawOffset);
}

void ScreenCover::show(bool shown) {
    // Each object on the list gets the same state, so what was on or off before the call is not
    // remembered.
    for (const Handle<GameObject>& o : covered) setActive(o, shown);
}

void ScreenCover::describe(ClassBuilder<ScreenCover>& c) { c.field("covered", &ScreenCover::covered); }

TILLMARK_REGISTER(GuiManagers);
TILLMARK_REGISTER(CameraClass);
TILLMARK_REGISTER(levelselectedtext);
TILLMARK_REGISTER(settinbtn);
TILLMARK_REGISTER(ACHI);
TILLMARK_REGISTER(BackdropCamera);
TILLMARK_REGISTER(ScreenCover);

}  // namespace tillmark
