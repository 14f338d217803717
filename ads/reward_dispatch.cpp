// The reward dispatch of the ad manager: a watched rewarded video pays every
// pending reward flag that a screen wrote before asking for it, in one fixed
// order, and clears each flag it pays.
#include <cstdio>

#include "ads/ads_manager.hpp"
#include "ads/cash.hpp"
#include "ads/timed_unlocks.hpp"
#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

namespace {

constexpr int kVideoCash = 5000;
constexpr int kVideoDecals[] = {1, 3, 5, 7, 9};

// The amount as the network reports it: "1", "2.5".
std::string amountText(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", amount);
    return text;
}

}  // namespace

void AdsManager::HandleUserEarnedReward(const Reward& args) {
    countAdOperation("HandleUserEarnedReward");
    payPendingRewards();
    openSuppressionWindow();
    Log::info("HandleRewardedAdRewarded event received for " + amountText(args.amount) + " " + args.type);
}

void AdsManager::OnSecondaryShowComplete(const std::string& placement, ShowCompletionState showCompletionState) {
    countAdOperation("OnSecondaryShowComplete");
    Log::info("Secondary onShowComplete " + placement + ": " + std::string(toString(showCompletionState)));
    // A skipped or unfinished video, and any picture, pays nothing.
    if (placement != kSecondaryRewarded || showCompletionState != ShowCompletionState::Completed) return;
    payPendingRewards();
    Log::info("rewared Player");
    openSuppressionWindow();
}

void AdsManager::payPendingRewards() {
    for (int n = 1; n <= keys::kGarageSlots; ++n) {
        if (!keys::isVehicleNumber(n) || Prefs::getInt(keys::rewardFlagKey(n)) != keys::kRaised) continue;
        if (LivesCounter* timer = vehicleLivesManager(n)) timer->ConsumeLife();
        Prefs::setInt(keys::timedUnlockKey(n), keys::kRaised);
        Prefs::setInt(keys::rewardFlagKey(n), 0);
        refreshGarage(*keys::garageSlotOfVehicle(n));
    }
    for (int d : kVideoDecals) {
        if (Prefs::getInt(keys::locktatto) != d) continue;
        Prefs::setInt(keys::decalKey(d), d);
        Prefs::setInt(keys::locktatto, 0);
    }
    if (Prefs::getInt(keys::fortunwheeelcoins) == keys::kRaised) {
        Prefs::setInt(keys::fortunwheeelcoins, 0);
        if (LivesManager* spins = LivesManager::Instance()) spins->GiveOneLife();
    }
    if (Prefs::getInt(keys::freecash) == keys::kRaised) {
        Prefs::setInt(keys::freecash, 0);
        addCash(kVideoCash);
    }
    if (Prefs::getInt(keys::freecash) == keys::kConsumed) {
        // The level counts as done: the next one becomes selectable, and the
        // menu opens at the level list.
        Prefs::setInt(keys::freecash, 0);
        if (auto key = keys::modeProgressKey(Prefs::getInt(keys::modeselectionz)))
            if (GuiManagers::lvlNumber > Prefs::getInt(*key)) Prefs::setInt(*key, GuiManagers::lvlNumber);
        Prefs::setInt(keys::completNext, keys::kRaised);
        startSequence(lvlLoad());
    }
}

void AdsManager::refreshGarage(int slot) {
    // Outside the garage there is nothing to refresh: it reads the unlock key
    // when it is next shown.
    gmanager = findWithTag("guimanager");
    MethodBinding select{gmanager, "planeselection", "select_TEMPO", {ArgKind::Int, slot, 0, {}}};
    select.invoke();
}

Sequence AdsManager::lvlLoad() {
    for (int frame = 0; frame < kLevelSkipFrames; ++frame) co_await nextFrame();
    SceneManager::loadSceneAsync("MainMenu");
}

}  // namespace tillmark
