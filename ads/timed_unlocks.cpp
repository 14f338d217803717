/*
 * Counts lives that are spent and come back with time, for the wheel's spins and for each vehicle,
 * and fills the panels that show them. A counter reads its saved state in awake, works out in
 * start what the clock has brought back since, then counts down in update; after a pause it works
 * from the clock again. Changes reach the prefs and the listener lists. For a vehicle the life
 * acts as the lock: the reward dispatch spends it, and the panel locks the vehicle once it
 * returns.
 */
#include "ads/timed_unlocks.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {

namespace {

// Keeps fractions of a minute, and turns negative if t lies ahead of the clock, as after the
// device's time was set back.
double minutesSince(LocalTime t) { return std::chrono::duration<double, std::ratio<60>>(Clock::now() - t).count(); }

void raise(const std::vector<MethodBinding>& listeners) {
    // Copy: a listener may change the list.
    std::vector<MethodBinding> calls = listeners;
    for (const MethodBinding& b : calls) b.invoke();
}

// The vehicle numbers of the managers and panels: 1 to 20 without 10.
using VehicleNumbers = std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20>;

template <int N>
LivesCounter* managerOf() {
    return VehicleLivesManager<N>::Instance();
}

template <int... N>
std::array<LivesCounter* (*)(), 21> managerTable(std::integer_sequence<int, N...>) {
    // Indexed by the vehicle number itself, hence 21 places; 0 and 10 are not filled and stay
    // null.
    std::array<LivesCounter* (*)(), 21> table{};
    ((table[N] = &managerOf<N>), ...);
    return table;
}

// A class of vehicle 1 has no number in its name: "LivesManagerNEW", "LivesManagerNEW2", ...
std::string numbered(const char* name, int vehicle) {
    return vehicle == 1 ? std::string(name) : name + std::to_string(vehicle);
}

template <int... N>
bool registerAll(std::integer_sequence<int, N...>) {
    ScriptRegistry& r = ScriptRegistry::instance();
    // The fold uses & and not &&, so every class is added even if an earlier add returns false.
    bool managers = (r.add<VehicleLivesManager<N>>(numbered("LivesManagerNEW", N)) & ...);
    bool panels = (r.add<VehicleUnlockPanelOf<N>>(numbered("Consume_Add_LifeNew", N)) & ...);
    return managers && panels;
}

}  // namespace

LivesCounter* vehicleLivesManager(int vehicle) {
    static const auto table = managerTable(VehicleNumbers{});
    // Must come before the lookup: places 0 and 10 hold null, and 21 lies past the end of the
    // table.
    if (!keys::isVehicleNumber(vehicle)) return nullptr;
    return table[static_cast<std::size_t>(vehicle)]();
}

// --- the lives counter

std::string LivesCounter::name() const { return ScriptRegistry::instance().nameOf(*this); }

// The key depends on the registered class name; a class registered under another name would look
// for its state elsewhere.
std::string LivesCounter::ownKey(const char* sharedKey) const { return keys::livesManagerKey(name(), sharedKey); }

std::string LivesCounter::LivesText() const { return HasInfiniteLives() ? "∞" : std::to_string(lives); }

void LivesCounter::awake() {
    claim();
    if (copiesLoaded() > 1) Log::error("More than one " + name() + " found in scene.");
    readState();
}

void LivesCounter::readState() {
    remainingSecondsWithInfiniteLives = 0;
    // A manager that has never saved on its own reads what the managers
    // shared before: the state of whichever saved last.
    const bool own = Prefs::hasKey(ownKey(keys::lives));
    // One decision serves all five keys, so a load does not mix the counter's own values with
    // shared ones.
    auto key = [&](const char* shared) { return own ? ownKey(shared) : std::string(shared); };
    const std::string maxKey = key(keys::maxLives), livesKey = key(keys::lives);
    const std::string recoveryKey = key(keys::livesRecoveryTime);
    const std::string infiniteStartKey = key(keys::infiniteLivesStartTime);
    const std::string infiniteMinutesKey = key(keys::infiniteLivesMinutes);

    MaxLives = Prefs::hasKey(maxKey) ? Prefs::getInt(maxKey) : DefaultMaxLives;
    infiniteLivesMinutes = 0;
    infiniteLivesStartTime = fromTicks(0);
    // Both parts must be stored. Otherwise the period stays at 0 minutes from tick 0, which
    // initTimer takes as over.
    if (Prefs::hasKey(infiniteStartKey) && Prefs::hasKey(infiniteMinutesKey)) {
        // A start that does not read as a tick count is taken as none.
        if (auto ticks = parseTicks(Prefs::getString(infiniteStartKey))) {
            infiniteLivesStartTime = fromTicks(*ticks);
            infiniteLivesMinutes = Prefs::getInt(infiniteMinutesKey);
        }
    }
    // A first run starts full with the recovery clock at now; stored values replace this only when
    // the count and the start time are both there.
    lives = MaxLives;
    recoveryStartTime = Clock::now();
    if (Prefs::hasKey(livesKey) && Prefs::hasKey(recoveryKey)) {
        lives = Prefs::getInt(livesKey);
        // A recovery start that does not read as a tick count starts now.
        if (auto ticks = parseTicks(Prefs::getString(recoveryKey))) recoveryStartTime = fromTicks(*ticks);
    }
    // A stored count of 7 with a maximum of 5 comes down to 5.
    if (lives > MaxLives) FillLives();
}

void LivesCounter::start() { initTimer(); }

void LivesCounter::initTimer() {
    // A period of 60 minutes begun 45 minutes ago leaves 15, or 900 seconds. Ordinary recovery is
    // worked out only when nothing is left of it.
    double infiniteLeft = infiniteLivesMinutes - minutesSince(infiniteLivesStartTime);
    remainingSecondsWithInfiniteLives = infiniteLeft > 0 ? infiniteLeft * 60 : 0;
    if (remainingSecondsWithInfiniteLives <= 0) secondsToNextLife = calculateLifeRecovery();
    calculateSteps = true;
    raise(OnRecoveryTimeChanged);
    raise(OnLivesChanged);
}

// Credits the lives that came back and returns the seconds to the next one. With 0 of 5 lives, 30
// minutes per life and 70 minutes gone, the loop adds two lives, leaves 10 minutes over and
// returns (30 - 10) * 60 = 1200. It stops at MaxLives however long the absence was, and a full
// counter returns 0.
double LivesCounter::calculateLifeRecovery() {
    double elapsed = minutesSince(recoveryStartTime);
    while (lives < MaxLives && MinutesToRecover <= elapsed) {
        ++lives;
        recoveryStartTime = Clock::now();
        elapsed -= MinutesToRecover;
    }
    save();
    return lives < MaxLives ? (MinutesToRecover - elapsed) * 60 : 0;
}

void LivesCounter::update() {
    // A pause clears the flag and initTimer sets it, so after a pause the countdown resumes only
    // once the absence has been counted.
    if (calculateSteps) stepRecoveryTime(Time::deltaTime());
}

void LivesCounter::stepRecoveryTime(double dt) {
    // While infinite lives last, the ordinary countdown stands still, because this branch returns
    // before reaching it.
    if (remainingSecondsWithInfiniteLives > 0) {
        remainingSecondsWithInfiniteLives -= dt;
        if (remainingSecondsWithInfiniteLives < 0) {
            remainingSecondsWithInfiniteLives = 0;
            infiniteLivesMinutes = 0;
            infiniteLivesStartTime = fromTicks(0);
            raise(OnLivesChanged);
        }
        raise(OnRecoveryTimeChanged);
        return;
    }
    if (lives >= MaxLives) return;
    // The step that brings the countdown to zero or below only reports it; the life itself is
    // given on the next frame.
    if (secondsToNextLife > 0) {
        secondsToNextLife -= dt;
        raise(OnRecoveryTimeChanged);
        return;
    }
    GiveOneLife();
    raise(OnLivesChanged);
    // GiveOneLife leaves the countdown alone, so the next full interval is set here, or 0 once the
    // counter is full.
    secondsToNextLife = lives < MaxLives ? MinutesToRecover * 60 : 0;
    raise(OnRecoveryTimeChanged);
}

bool LivesCounter::ConsumeLife() {
    // Counts as spent without lowering the number, so the finite lives are still there when the
    // infinite period ends.
    if (HasInfiniteLives()) return true;
    if (lives <= 0) return false;
    // Below full, a countdown is already running and goes on: a second life spent 10 minutes into
    // a 30-minute wait leaves 20 minutes, not 30.
    if (lives >= MaxLives) {
        // The first life spent from full starts the recovery.
        recoveryStartTime = Clock::now();
        secondsToNextLife = MinutesToRecover * 60;
        raise(OnRecoveryTimeChanged);
    }
    --lives;
    raise(OnLivesChanged);
    save();
    return true;
}

void LivesCounter::GiveOneLife() {
    // A full counter takes nothing, so an extra spin paid by the reward dispatch at the maximum
    // has no effect.
    if (lives >= MaxLives || HasInfiniteLives()) return;
    ++lives;
    recoveryStartTime = Clock::now();
    save();
    raise(OnRecoveryTimeChanged);
    raise(OnLivesChanged);
}

void LivesCounter::FillLives() {
    if (HasInfiniteLives()) return;
    lives = MaxLives;
    secondsToNextLife = 0;
    raise(OnRecoveryTimeChanged);
    raise(OnRecoveryTimeChanged);
    raise(OnLivesChanged);
}

void LivesCounter::onApplicationPause(bool paused) {
    if (paused) {
        calculateSteps = false;
        // Lets a resume count only after a pause; a resume call without one would redo the timer
        // and raise its events for nothing.
        applicationWasPaused = true;
    } else if (applicationWasPaused) {
        // Lives that came back in the background are counted and saved.
        applicationWasPaused = false;
        initTimer();
    }
}

void LivesCounter::onDestroy() { save(); }

// Writes only the counter's own keys, so from the first save on readState uses these and leaves
// the shared ones alone.
void LivesCounter::save() const {
    Prefs::setInt(ownKey(keys::maxLives), MaxLives);
    Prefs::setInt(ownKey(keys::lives), lives);
    Prefs::setString(ownKey(keys::livesRecoveryTime), std::to_string(toTicks(recoveryStartTime)));
    Prefs::setString(ownKey(keys::infiniteLivesStartTime), std::to_string(toTicks(infiniteLivesStartTime)));
    Prefs::setInt(ownKey(keys::infiniteLivesMinutes), infiniteLivesMinutes);
    if (!Prefs::save()) Log::error("Could not save " + name() + " preferences: " + Prefs::store().lastError());
}

std::string LivesCounter::RemainingTimeString() const {
    if (!HasInfiniteLives() && lives >= MaxLives && !CustomFullLivesText.empty()) return CustomFullLivesText;
    return formatTimeLeft(HasInfiniteLives() ? remainingSecondsWithInfiniteLives : secondsToNextLife, SimpleHourFormat);
}

// Gives "02:05" for 125.7 seconds, dropping the fraction, and "01:02:05" for 3725. In the simple
// format 9000 seconds are 2.5 hours and read ">2 hr".
std::string LivesCounter::formatTimeLeft(double seconds, bool simpleHourFormat) {
    // A countdown a frame past its end reads as zero.
    long long whole = seconds > 0 ? static_cast<long long>(seconds) : 0;
    char text[32];
    if (seconds <= 3600) {
        std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60 % 60, whole % 60);
    } else if (simpleHourFormat) {
        // nearbyint rounds halves to even in the default rounding mode.
        std::snprintf(text, sizeof text, ">%.0f hr", std::nearbyint(seconds / 3600));
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    }
    return text;
}

// --- the garage's per-slot panel

void askForExtraSpin() {
    // Raised before the video is asked for, because the dispatch pays only the flags it finds set.
    Prefs::setInt(keys::fortunwheeelcoins, keys::kRaised);
    withAds([](AdsManager& a) { a.RewardedvideoAD(); });
}

void VehicleUnlockPanel::update() {
    LivesCounter* manager = vehicleLivesManager(vehicle_);
    if (!manager) return;
    if (LivesText) LivesText->text = manager->LivesText();
    if (TimeToNextLifeText) TimeToNextLifeText->text = manager->RemainingTimeString();
    const std::string unlockKey = keys::timedUnlockKey(vehicle_);
    // The vehicle stays unlocked while its timer has no life. Once the life is back, control falls
    // through to the lines below, which clear the key and show the video icon again.
    if (Prefs::getInt(unlockKey) == keys::kRaised) {
        setActive(videicon, false);
        setActive(Unlockedbtn, true);
        if (manager->lives < 1) return;
        // The timer's life is back: the garage shows its vehicle again, locked.
        Prefs::setString(keys::callbuy, "false");
    }
    Prefs::setInt(unlockKey, 0);
    setActive(videicon, true);
    setActive(Unlockedbtn, false);
}

void VehicleUnlockPanel::REWARDEDVIDEO() {
    // Flag first, as for the extra spin; its key also tells the dispatch which vehicle to unlock.
    Prefs::setInt(keys::rewardFlagKey(vehicle_), keys::kRaised);
    withAds([](AdsManager& a) { a.RewardedvideoAD(); });
}

void VehicleUnlockPanel::consume_life() {
    if (LivesCounter* m = vehicleLivesManager(vehicle_)) m->ConsumeLife();
}

void VehicleUnlockPanel::add_life() {
    if (LivesCounter* m = vehicleLivesManager(vehicle_)) m->GiveOneLife();
}

// --- the wheel's panel

void Consume_Add_Life::update() {
    LivesManager* manager = LivesManager::Instance();
    if (!manager) return;
    if (LivesText) LivesText->text = manager->LivesText();
    if (TimeToNextLifeText) TimeToNextLifeText->text = manager->RemainingTimeString();
}

void Consume_Add_Life::consume_life() {
    if (LivesManager* m = LivesManager::Instance()) m->ConsumeLife();
}

void Consume_Add_Life::add_life() {
    if (LivesManager* m = LivesManager::Instance()) m->GiveOneLife();
}

void Consume_Add_Life::describe(ClassBuilder<Consume_Add_Life>& c) {
    c.field("LivesText", &Consume_Add_Life::LivesText)
        .field("TimeToNextLifeText", &Consume_Add_Life::TimeToNextLifeText)
        .method("REWARDEDVIDEO", &Consume_Add_Life::REWARDEDVIDEO)
        .method("consume_life", &Consume_Add_Life::consume_life)
        .method("add_life", &Consume_Add_Life::add_life);
}

// --- the alert picture

void LIFEALERT::start() { image_ = gameObject().getComponent<Image>(); }

void LIFEALERT::onEnable() { startSequence(fadeOut()); }

// Alpha falls by FadeOutSpeed per second, so a speed of 0.5 fades in two seconds. While image_ is
// still empty, alpha stays at 1 and the loop only waits, so the fade begins in full once start()
// has found the picture.
Sequence LIFEALERT::fadeOut() {
    float alpha = 1;
    bool shown = false;
    while (alpha > 0) {
        if (Image* image = image_.get()) {
            // The last fade switched the picture off.
            if (!shown) image->setEnabled(true);
            shown = true;
            image->color = {1, 1, 1, alpha};
            alpha -= FadeOutSpeed * static_cast<float>(Time::deltaTime());
        }
        co_await nextFrame();
    }
    if (Image* image = image_.get()) {
        image->setEnabled(false);
        // The last step can take alpha below 0, so the colour is set to exactly transparent here.
        image->color = {1, 1, 1, 0};
    }
}

void LIFEALERT::describe(ClassBuilder<LIFEALERT>& c) { c.field("FadeOutSpeed", &LIFEALERT::FadeOutSpeed); }

// The initialiser does the registering; the constant exists only to make it run.
[[maybe_unused]] const bool registeredManagers = registerAll(VehicleNumbers{});
TILLMARK_REGISTER(LivesManager);
TILLMARK_REGISTER(Consume_Add_Life);
TILLMARK_REGISTER(LIFEALERT);

}  // namespace tillmark
