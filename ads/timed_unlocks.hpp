#pragma once
// Timed vehicle unlocks and the fortune wheel's spins. A lives counter with a
// maximum, whose spent lives come back after a number of minutes on the wall
// clock, kept across runs. With a maximum of one it is a timer: a video spends
// the life and unlocks a garage vehicle until the life is back, and the wheel's
// copy counts its free spin. Nineteen vehicle managers and the wheel's, each
// its own class with its own singleton and its own saved state, over one
// implementation; the garage's per-slot panels show and clear the unlocks.
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/services/wall_clock.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

// What every lives manager is; the classes differ in name and full-lives text.
class LivesCounter : public Script {
public:
    int DefaultMaxLives = 1;
    double MinutesToRecover = 30;
    std::string CustomFullLivesText = "WATCH VIDEO";
    bool SimpleHourFormat = false;
    std::vector<MethodBinding> OnLivesChanged;
    std::vector<MethodBinding> OnRecoveryTimeChanged;

    int lives = 0;
    int MaxLives = 0;
    LocalTime recoveryStartTime{};
    double secondsToNextLife = 0;
    double remainingSecondsWithInfiniteLives = 0;
    LocalTime infiniteLivesStartTime = fromTicks(0);
    int infiniteLivesMinutes = 0;
    bool calculateSteps = false;
    bool applicationWasPaused = false;

    int Lives() const { return lives; }
    // "∞" while infinite lives run, else the lives.
    std::string LivesText() const;
    bool HasInfiniteLives() const { return remainingSecondsWithInfiniteLives > 0; }
    double SecondsToNextLife() const { return secondsToNextLife; }
    // The full-lives text, or the time to the next life.
    std::string RemainingTimeString() const;
    bool ConsumeLife();
    void GiveOneLife();
    void FillLives();

    void awake() override;
    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

    // "mm:ss" (whole seconds) up to an hour; above, ">N hr" in the simple
    // format (N the hours rounded, halves to even) or "hh:mm:ss".
    static std::string formatTimeLeft(double seconds, bool simpleHourFormat);

protected:
    template <class T>
    static void describeCounter(ClassBuilder<T>& c);
    // Keeps this copy if it is the class's first; a later one is destroyed.
    virtual void claim() = 0;
    // Managers of this class in the loaded scenes and among the survivors.
    virtual int copiesLoaded() const = 0;

private:
    std::string name() const;
    void readState();
    void initTimer();
    double calculateLifeRecovery();  // seconds to the next life
    void stepRecoveryTime(double dt);
    void save() const;
    std::string ownKey(const char* sharedKey) const;
};

template <class T>
void LivesCounter::describeCounter(ClassBuilder<T>& c) {
    c.field("DefaultMaxLives", &LivesCounter::DefaultMaxLives)
        .field("MinutesToRecover", &LivesCounter::MinutesToRecover)
        .field("CustomFullLivesText", &LivesCounter::CustomFullLivesText)
        .field("SimpleHourFormat", &LivesCounter::SimpleHourFormat)
        .field("OnLivesChanged", &LivesCounter::OnLivesChanged)
        .field("OnRecoveryTimeChanged", &LivesCounter::OnRecoveryTimeChanged)
        .field("lives", &LivesCounter::lives)
        .field("MaxLives", &LivesCounter::MaxLives)
        .field("secondsToNextLife", &LivesCounter::secondsToNextLife)
        .field("remainingSecondsWithInfiniteLives", &LivesCounter::remainingSecondsWithInfiniteLives)
        .field("infiniteLivesMinutes", &LivesCounter::infiniteLivesMinutes)
        .field("calculateSteps", &LivesCounter::calculateSteps)
        .field("applicationWasPaused", &LivesCounter::applicationWasPaused)
        .method("GiveOneLife", &LivesCounter::GiveOneLife)
        .method("FillLives", &LivesCounter::FillLives);
}

// One lives-manager class: its own singleton, kept from its first creation.
template <class Self>
class LivesManagerOf : public SingletonScript<Self, LivesCounter> {
public:
    static void describe(ClassBuilder<Self>& c) { LivesCounter::describeCounter(c); }

protected:
    void claim() override { this->claimSingleton(); }
    int copiesLoaded() const override {
        int n = 0;
        for (auto& o : this->gameObject().engine().objects())
            for (auto& c : o->components()) n += dynamic_cast<const Self*>(c.get()) ? 1 : 0;
        return n;
    }
};

// The timer of vehicle number `Number` (1 to 9, 11 to 20).
template <int Number>
class VehicleLivesManager : public LivesManagerOf<VehicleLivesManager<Number>> {};

using LivesManagerNEW = VehicleLivesManager<1>;
using LivesManagerNEW2 = VehicleLivesManager<2>;
using LivesManagerNEW3 = VehicleLivesManager<3>;
using LivesManagerNEW4 = VehicleLivesManager<4>;
using LivesManagerNEW5 = VehicleLivesManager<5>;
using LivesManagerNEW6 = VehicleLivesManager<6>;
using LivesManagerNEW7 = VehicleLivesManager<7>;
using LivesManagerNEW8 = VehicleLivesManager<8>;
using LivesManagerNEW9 = VehicleLivesManager<9>;
using LivesManagerNEW11 = VehicleLivesManager<11>;
using LivesManagerNEW12 = VehicleLivesManager<12>;
using LivesManagerNEW13 = VehicleLivesManager<13>;
using LivesManagerNEW14 = VehicleLivesManager<14>;
using LivesManagerNEW15 = VehicleLivesManager<15>;
using LivesManagerNEW16 = VehicleLivesManager<16>;
using LivesManagerNEW17 = VehicleLivesManager<17>;
using LivesManagerNEW18 = VehicleLivesManager<18>;
using LivesManagerNEW19 = VehicleLivesManager<19>;
using LivesManagerNEW20 = VehicleLivesManager<20>;

// The fortune wheel's free spin.
class LivesManager : public LivesManagerOf<LivesManager> {
public:
    LivesManager() { CustomFullLivesText = "Check Your LUCK"; }
};

// The manager of a vehicle number, if one is loaded; null for other numbers.
LivesCounter* vehicleLivesManager(int vehicle);

// The extra-spin video of the wheel screen: its flag, then the video.
void askForExtraSpin();

// A garage slot's video panel: the video button while the vehicle is locked,
// the unlocked look and the time left while its timer runs, and the relock
// once the timer's life is back.
class VehicleUnlockPanel : public Script {
public:
    Handle<Text> LivesText;
    Handle<Text> TimeToNextLifeText;
    Handle<GameObject> videicon;     // the watch-video button
    Handle<GameObject> Unlockedbtn;  // shown while unlocked

    void update() override;
    void REWARDEDVIDEO();
    void consume_life();
    void add_life();

protected:
    explicit VehicleUnlockPanel(int vehicle) : vehicle_(vehicle) {}
    template <class T>
    static void describePanel(ClassBuilder<T>& c) {
        c.field("LivesText", &VehicleUnlockPanel::LivesText)
            .field("TimeToNextLifeText", &VehicleUnlockPanel::TimeToNextLifeText)
            .field("videicon", &VehicleUnlockPanel::videicon)
            .field("Unlockedbtn", &VehicleUnlockPanel::Unlockedbtn)
            .method("REWARDEDVIDEO", &VehicleUnlockPanel::REWARDEDVIDEO)
            .method("consume_life", &VehicleUnlockPanel::consume_life)
            .method("add_life", &VehicleUnlockPanel::add_life);
    }

private:
    int vehicle_;
};

template <int Number>
class VehicleUnlockPanelOf : public VehicleUnlockPanel {
public:
    VehicleUnlockPanelOf() : VehicleUnlockPanel(Number) {}
    static void describe(ClassBuilder<VehicleUnlockPanelOf>& c) { describePanel(c); }
};

using Consume_Add_LifeNew = VehicleUnlockPanelOf<1>;
using Consume_Add_LifeNew2 = VehicleUnlockPanelOf<2>;
using Consume_Add_LifeNew3 = VehicleUnlockPanelOf<3>;
using Consume_Add_LifeNew4 = VehicleUnlockPanelOf<4>;
using Consume_Add_LifeNew5 = VehicleUnlockPanelOf<5>;
using Consume_Add_LifeNew6 = VehicleUnlockPanelOf<6>;
using Consume_Add_LifeNew7 = VehicleUnlockPanelOf<7>;
using Consume_Add_LifeNew8 = VehicleUnlockPanelOf<8>;
using Consume_Add_LifeNew9 = VehicleUnlockPanelOf<9>;
using Consume_Add_LifeNew11 = VehicleUnlockPanelOf<11>;
using Consume_Add_LifeNew12 = VehicleUnlockPanelOf<12>;
using Consume_Add_LifeNew13 = VehicleUnlockPanelOf<13>;
using Consume_Add_LifeNew14 = VehicleUnlockPanelOf<14>;
using Consume_Add_LifeNew15 = VehicleUnlockPanelOf<15>;
using Consume_Add_LifeNew16 = VehicleUnlockPanelOf<16>;
using Consume_Add_LifeNew17 = VehicleUnlockPanelOf<17>;
using Consume_Add_LifeNew18 = VehicleUnlockPanelOf<18>;
using Consume_Add_LifeNew19 = VehicleUnlockPanelOf<19>;
using Consume_Add_LifeNew20 = VehicleUnlockPanelOf<20>;

// The wheel's panel: its spins and the time to the next free one.
class Consume_Add_Life : public Script {
public:
    Handle<Text> LivesText;
    Handle<Text> TimeToNextLifeText;

    void update() override;
    void REWARDEDVIDEO() { askForExtraSpin(); }
    void consume_life();
    void add_life();
    static void describe(ClassBuilder<Consume_Add_Life>& c);
};

// An alert picture that fades out each time it is shown.
class LIFEALERT : public Script {
public:
    float FadeOutSpeed = 1;  // alpha per second

    void start() override;
    void onEnable() override;
    static void describe(ClassBuilder<LIFEALERT>& c);

private:
    Sequence fadeOut();
    Handle<Image> image_;
};

}  // namespace tillmark
