/*
 * Leads the player through a level's stages and prepares the scene for it. Level2Enable puts the
 * right vehicle at the level's start; toolCheckPointHome then moves the allfollow pref from stage
 * to stage as the vehicle enters tagged markers and as the field progress grows. introo watches
 * that stage and shows the matching prompt, holding the brake and the level clock until it is
 * dismissed. Reaching home raises the completeBG flag, which the level controller takes up. The
 * remaining scripts are small helpers that show, hide or caption objects by stage, mode or time.
 */
#include "gameplay/mission.hpp"

#include "core/field_progress.hpp"
#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/contacts.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/vehicle/car_controller.hpp"

namespace tillmark {

namespace {

constexpr int kPromptInterstitialFrames = 20;  // asks once the counter exceeds this
constexpr double kHintSeconds = 5.0;
constexpr double kCaptionSeconds = 1.2;

// Levels count from 1, and kLevelsPerMode is itself a valid level.
bool levelInPlay(int level) { return level >= 1 && level <= keys::kLevelsPerMode; }

// Entry L - 1 of a per-level array, or null outside it.
GameObject* levelEntry(const std::vector<Handle<GameObject>>& list, int level) {
    // The lower bound is tested first because a negative level would turn into a huge number in
    // the cast to size_t.
    if (level < 1 || static_cast<std::size_t>(level) > list.size()) return nullptr;
    return list[static_cast<std::size_t>(level - 1)].get();
}

// The front-blade prompt names the crop its own way for the sunflower mode.
const char* bladeCrop(int mode) { return mode == 5 ? "Sun Flower" : keys::cropName(mode); }

}  // namespace

// --- prompts

PromptSpec promptFor(int stage, int level, int mode) {
    // The text stays unset when no case matches or when a prompt that names the crop meets an
    // unknown mode. Unset differs from empty: introo::update() then leaves the label as it is.
    PromptSpec p;
    const bool modeKnown = mode >= 1 && mode <= keys::kModeCount;
    const std::string crop = keys::cropName(mode);
    if (stage == keys::kPhaseTakeTool) {
        switch (level) {
            case 1:
                if (modeKnown)
                    p.text = std::string("TASK!\nPick the Front Blade Tool to Clear the ") + bladeCrop(mode) + " Field";
                break;
            case 2: p.text = "TASK!\nPick the Plough Tool for the Field Floughing"; break;
            case 3: p.text = "TASK!\nPick the Seeding Tool for Sowing"; break;
            case 4: p.text = "TASK!\nJoin the Watering Machine"; break;
            case 5: p.text = "TASK!\nJoin the Spray Machine to Elimiante the Harmful Insects"; break;
            case 6: p.text = "TASK!\nTake this Harvesting Machine to Harvest Crop"; break;
            case 7:
                if (modeKnown)
                    p.text = "TASK!\nJoin the Trolley and Go for Collecing the " + crop + " from Thresher Machine";
                break;
            case 8:
                if (modeKnown) p.text = "TASK!\nTake this Fully Filled " + crop + " Trolley to Market";
                break;
        }
    } else if (stage == keys::kPhaseToField) {
        switch (level) {
            case 1:
                if (modeKnown) p.text = "NEXT TASK!\nGo to Clear the " + crop + " Field";
                break;
            case 2: p.text = "NEXT TASK!\nGo for Floughing"; break;
            case 3: p.text = "NEXT TASK!\nGo to Field for Sowing"; break;
            case 4: p.text = "NEXT TASK!\nGo for Watering to the Plants"; break;
            case 5: p.text = "NEXT TASK!\nGo for Spraying Pesticides on Plants"; break;
            case 6: p.text = "NEXT TASK!\nGo and Harvesting the Ripening Crop"; break;
            case 7:
                if (modeKnown) p.text = "NEXT TASK!\nGo for Harvested " + crop + " in Field";
                break;
            case 8:
                p.text = "NEXT TASK!\nGo to Market for Selling";
                // Level 8 has no field to work, so its black panel and ad come with the trip to
                // the market, not with the done stage.
                p.blackPanel = p.interstitial = true;
                break;
        }
    } else if (stage == keys::kPhaseDone) {
        // Levels 1 to 5 open the black panel here, 4 and 5 with an ad as well; 6 to 8 change the
        // text alone.
        switch (level) {
            case 1:
                p.text = "Wheat Field Cleared!\nGo Back to Home to offload the Front Blade Tool";
                p.blackPanel = true;
                break;
            case 2:
                p.text = "Wheat Field Prepared!\nGo Back to Home to offload the Plough Tool";
                p.blackPanel = true;
                break;
            case 3:
                p.text = "Wheat Plantation Done!\nGo Back to Home to offload the Watering Tool";
                p.blackPanel = true;
                break;
            case 4:
                p.text = "Watering Done!\nGo Back to Home to offload the Plough";
                p.blackPanel = p.interstitial = true;
                break;
            case 5:
                p.text = "Spraying Pesticides Done!\nGo Back to Home to offload the Spraying Tool";
                p.blackPanel = p.interstitial = true;
                break;
            case 6: p.text = "Harvesting Done!"; break;
            case 7: p.text = "Trolley is Fully Filled!"; break;
            case 8: p.text = "Go to Market"; break;
        }
    }
    return p;
}

void introo::start() {
    onett = false;
    holdBrake(false);
}

void introo::update() {
    const int stage = Prefs::getInt(keys::allfollow);
    const int level = GuiManagers::lvlNumber;
    const bool prompting = stage == keys::kPhaseTakeTool || stage == keys::kPhaseToField || stage == keys::kPhaseDone;
    if (!prompting) return;
    // A raised fieldRipe stops the countdown in gameScript::update(). It is raised again at each
    // update in a prompt stage, so lowering it elsewhere doesn't last while this script runs.
    if (stage == keys::kPhaseDone || levelInPlay(level)) Prefs::setInt(keys::fieldRipe, keys::kRaised);
    const int mode = Prefs::getInt(keys::modeselectionz);
    // The prompt is built from strings, so it is kept until the stage, level or mode changes
    // instead of being made anew each frame.
    if (stage != promptStage_ || level != promptLevel_ || mode != promptMode_) {
        prompt_ = promptFor(stage, level, mode);
        promptStage_ = stage, promptLevel_ = level, promptMode_ = mode;
    }
    const PromptSpec& p = prompt_;
    if (p.text)
        if (Text* label = introtext.get()) label->text = *p.text;
    // onett lets the panel open and the ad sequence start once per showing; without it, each
    // update would start another sequence. offfadde() arms it again.
    if (p.blackPanel && !onett) {
        onett = true;
        setActive(blackpanel, true);
        if (p.interstitial) startSequence(ADSz());
    }
    holdBrake(true);
}

// Dismisses the prompt: the clock may run and the brake is let go. Its own object has to go off
// too, since an update() still running in a prompt stage would raise fieldRipe and press the brake
// again.
void introo::offfadde() {
    onett = false;
    Prefs::setInt(keys::fieldRipe, keys::kConsumed);
    gameObject().setActive(false);
    holdBrake(false);
}

Sequence introo::ADSz() { return adAfterFrames(kPromptInterstitialFrames, &AdsManager::ShowInterstitialAd); }

// Sets the pressed state of the on-screen brake button directly, as if a finger held it. With no
// object or no BrakeButton on it, nothing happens.
void introo::holdBrake(bool held) {
    if (GameObject* o = brakeapplied.get())
        if (auto* brake = o->getComponent<BrakeButton>()) brake->pressed = held;
}

void introo::describe(ClassBuilder<introo>& c) {
    c.field("introtext", &introo::introtext)
        .field("brakeapplied", &introo::brakeapplied)
        .field("onett", &introo::onett)
        .field("blackpanel", &introo::blackpanel);
    c.method("offfadde", &introo::offfadde);
}

// --- stage machine

void toolCheckPointHome::start() {
    allfollowone = false;
    ads = false;
    onetimez = true;
    // Progress is kept in the prefs: a value above 95 percent left from an earlier run would make
    // update() declare the field done at once.
    Prefs::setFloat(keys::fasalkatti, 0.0f);
    Prefs::setInt(keys::allfollow, keys::kPhaseTakeTool);
    showBar(false);
    setActive(introotext, true);
    setActive(arrowenabledisable, true);
    setActive(levelEntry(gameslevel, GuiManagers::lvlNumber), true);
}

// Child 1 of the level's group appears when the tool is taken, child 2 when the work is done. A
// level without a group is passed over.
void toolCheckPointHome::showGroupChild(std::size_t child) {
    if (GameObject* group = levelEntry(gameslevel, GuiManagers::lvlNumber)) setActive(group->child(child), true);
}

void toolCheckPointHome::showBar(bool on) {
    if (Slider* bar = fasalfill.get()) bar->gameObject().setActive(on);
}

// The usual path is "tool" to the to-field stage, "notifier" to the working stage, update() to the
// done stage, then "home" to finish. A marker is switched off as it is used, so driving through
// the same spot again doesn't repeat its step.
void toolCheckPointHome::onTriggerEnter(Collider& other) {
    GameObject& marker = other.gameObject();
    const int level = GuiManagers::lvlNumber;
    if (marker.compareTag("tool")) {
        Prefs::setInt(keys::allfollow, keys::kPhaseToField);
        setActive(introotext, true);
        setActive(blackpanel, true);
        setActive(levelEntry(alltractortools, level), true);
        showGroupChild(1);
        marker.setActive(false);
    }
    if (marker.compareTag("CheckPoint")) {
        showBar(true);
        marker.setActive(false);
        setActive(blackpanel, true);
    }
    // Reaches the done stage by arriving at a place, without field progress.
    if (marker.compareTag("parkk")) {
        Prefs::setInt(keys::allfollow, keys::kPhaseDone);
        marker.setActive(false);
        showGroupChild(2);
    }
    if (marker.compareTag("home")) {
        marker.setActive(false);
        setActive(blackpanel, true);
        // onetimez keeps a second home marker from asking for completion again. The zero delay
        // hands the call to the scheduler instead of making it inside the contact callback.
        if (onetimez) {
            invokeAfter(0, &toolCheckPointHome::LoadLevelSpray);
            onetimez = false;
        }
    }
    if (marker.compareTag("notifier")) {
        // The arrow goes off while the field is worked; update() brings it back for the way home.
        setActive(arrowenabledisable, false);
        Prefs::setInt(keys::allfollow, keys::kPhaseWorking);
        showBar(true);
        marker.setActive(false);
        setActive(blackpanel, true);
    }
    if (marker.compareTag("chechs")) {
        withSound([](Bgsoundscript& s) { s.ringclickplayed(); });
        marker.setActive(false);
    }
}

void toolCheckPointHome::LoadLevelSpray() {
    if (ads) return;
    // gameScript::update() lowers this flag when it takes it, so a second raise would run the
    // completion again; ads prevents that.
    Prefs::setInt(keys::completeBG, keys::kRaised);
    ads = true;
}

void toolCheckPointHome::update() {
    const float done = Prefs::getFloat(keys::fasalkatti);
    // Exactly 95 percent still moves the bar; the first value above it ends the work. allfollowone
    // makes that switch happen once, so the stage isn't written again on later frames.
    if (fieldPercent(done) <= 95.0f) {
        if (Slider* bar = fasalfill.get()) bar->value = done;
    } else if (!allfollowone) {
        Prefs::setInt(keys::allfollow, keys::kPhaseDone);
        setActive(introotext, true);
        setActive(arrowenabledisable, true);
        allfollowone = true;
        showBar(false);
        showGroupChild(2);
    }
    // Runs in both cases, so the percentage goes on changing after the bar is hidden.
    if (Text* label = tt.get()) label->text = percentDoneText(done);
}

void toolCheckPointHome::describe(ClassBuilder<toolCheckPointHome>& c) {
    c.field("blackpanel", &toolCheckPointHome::blackpanel)
        .field("alltractortools", &toolCheckPointHome::alltractortools)
        .field("gameslevel", &toolCheckPointHome::gameslevel)
        .field("fasalfill", &toolCheckPointHome::fasalfill)
        .field("tt", &toolCheckPointHome::tt)
        .field("ads", &toolCheckPointHome::ads)
        .field("onetimez", &toolCheckPointHome::onetimez)
        .field("introotext", &toolCheckPointHome::introotext)
        .field("allfollowone", &toolCheckPointHome::allfollowone)
        .field("arrowenabledisable", &toolCheckPointHome::arrowenabledisable);
    c.method("LoadLevelSpray", &toolCheckPointHome::LoadLevelSpray);
}

// --- level setup

void Level2Enable::start() {
    TractorPartions();
    setActive(levelEntry(gameslevel, GuiManagers::lvlNumber), true);
}

GameObject* Level2Enable::chosenTractor() const {
    // The pref is checked against both ends before it is used as an index; callers accept the
    // null.
    const int p = Prefs::getInt(keys::planselectedbig);
    // A slot outside the garage (a damaged save) leaves every tractor parked.
    return p >= 0 && static_cast<std::size_t>(p) < Player.size() ? Player[static_cast<std::size_t>(p)].get() : nullptr;
}

void Level2Enable::TractorPartions() {
    // The first ten slots go off before one goes on, so a tractor left active in the scene doesn't
    // stand beside the chosen one.
    for (std::size_t i = 0; i < 10 && i < Player.size(); ++i) setActive(Player[i], false);
    const int level = GuiManagers::lvlNumber;
    if (!levelInPlay(level)) return;
    // Level 6 is the harvest, driven with the harvester in place of the player's own tractor.
    if (level == 6) {
        setActive(harvesters, true);
    } else {
        setActive(chosenTractor(), true);
        setActive(harvesters, false);
    }
    TractorSelections();
}

void Level2Enable::TractorSelections() {
    GameObject* starts = LevelStart.get();
    // The start points are the children of LevelStart in level order: level 3 uses child 2.
    GameObject* point = starts ? starts->child(static_cast<std::size_t>(GuiManagers::lvlNumber - 1)) : nullptr;
    if (!point) return;
    point->setActive(true);
    const Vec3 pos = point->transform().position();
    const Quat rot = point->transform().rotation();
    auto place = [&](GameObject* v) {
        if (!v) return;
        v->transform().setPosition(pos);
        v->transform().setRotation(rot);
    };
    // Both vehicles get the pose, though just one is in use on a level; placing doesn't switch the
    // other on.
    place(chosenTractor());
    place(harvesters.get());
}

void Level2Enable::describe(ClassBuilder<Level2Enable>& c) {
    c.field("LevelStart", &Level2Enable::LevelStart)
        .field("Player", &Level2Enable::Player)
        .field("harvesters", &Level2Enable::harvesters)
        .field("gameslevel", &Level2Enable::gameslevel);
    c.method("TractorPartions", &Level2Enable::TractorPartions).method("TractorSelections", &Level2Enable::TractorSelections);
}

// --- small scripts

void destroyedcheckpoint::update() {
    if (Prefs::getInt(keys::allfollow) == keys::kPhaseWorking) destroy(gameObject());
}

// Mode 2 is cotton. This looks at the mode once, while activnowcotton checks at each update and so
// follows a later change.
void activnow::start() { setActive(cotton, Prefs::getInt(keys::modeselectionz) == 2); }

void activnow::describe(ClassBuilder<activnow>& c) { c.field("cotton", &activnow::cotton); }

void activnowcotton::update() {
    const bool isCotton = Prefs::getInt(keys::modeselectionz) == 2;
    setActive(cotton, isCotton);
    setActive(wheat, !isCotton);
}

void activnowcotton::describe(ClassBuilder<activnowcotton>& c) {
    c.field("cotton", &activnowcotton::cotton).field("wheat", &activnowcotton::wheat);
}

// Timed from start(), unlike PanelAutoHide, which counts afresh whenever its object is enabled.
void handactivee::start() { invokeAfter(kHintSeconds, &handactivee::hands); }
void handactivee::hands() { gameObject().setActive(false); }
void handactivee::describe(ClassBuilder<handactivee>& c) { c.method("hands", &handactivee::hands); }

void clicktoenabled::update() {
    // Rewritten at each update, so the label follows when nextbtn() advances the level number.
    if (auto* label = gameObject().getComponent<Text>()) label->text = std::to_string(GuiManagers::lvlNumber);
}

void PanelAutoHide::onEnable() {
    // Drops the hide still pending from an earlier showing. With 4 seconds set, a panel closed and
    // reopened after 3 would otherwise vanish 1 second later.
    cancelInvokes();
    invokeAfter(seconds, &PanelAutoHide::hide);
}

void PanelAutoHide::hide() { gameObject().setActive(false); }

void PanelAutoHide::describe(ClassBuilder<PanelAutoHide>& c) {
    c.field("seconds", &PanelAutoHide::seconds);
    c.method("hide", &PanelAutoHide::hide);
}

void descriptionzz::caption(const char* text) {
    if (Text* label = description_Text.get()) label->text = text;
}

// Starts a chain in which each caption schedules the next after 1.2 seconds.
void descriptionzz::onEnable() {
    caption("Enjoy world best driving machines");
    invokeAfter(kCaptionSeconds, &descriptionzz::onee);
}

void descriptionzz::onee() {
    caption("Ploughing field with plough");
    invokeAfter(kCaptionSeconds, &descriptionzz::twoo);
}

void descriptionzz::twoo() {
    caption("Tractor with seed srilling machines");
    invokeAfter(kCaptionSeconds, &descriptionzz::three);
}

void descriptionzz::three() {
    caption("Plantation and watering with your machines");
    invokeAfter(kCaptionSeconds, &descriptionzz::fourr);
}

void descriptionzz::fourr() {
    caption("Spraying and croping machines's Experiences");
    invokeAfter(kCaptionSeconds, &descriptionzz::fivee);
}

void descriptionzz::fivee() {
    caption("Drive Harvester in field and Cut the Riping Crop");
    // Goes back to onee(), not to the greeting, so the greeting shows once per enabling and the
    // other five repeat every 6 seconds.
    invokeAfter(kCaptionSeconds, &descriptionzz::onee);
}

void descriptionzz::describe(ClassBuilder<descriptionzz>& c) {
    c.field("description_Text", &descriptionzz::description_Text);
    c.method("onee", &descriptionzz::onee)
        .method("twoo", &descriptionzz::twoo)
        .method("three", &descriptionzz::three)
        .method("fourr", &descriptionzz::fourr)
        .method("fivee", &descriptionzz::fivee);
}

TILLMARK_REGISTER(toolCheckPointHome);
TILLMARK_REGISTER(introo);
TILLMARK_REGISTER(Level2Enable);
TILLMARK_REGISTER(destroyedcheckpoint);
TILLMARK_REGISTER(activnow);
TILLMARK_REGISTER(activnowcotton);
TILLMARK_REGISTER(handactivee);
TILLMARK_REGISTER(clicktoenabled);
TILLMARK_REGISTER(descriptionzz);
TILLMARK_REGISTER(PanelAutoHide);

}  // namespace tillmark
