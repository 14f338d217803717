#pragma once
// The fortune wheel's screen in the main menu: switching to it and back, its
// spin counter (the wheel's lives manager), the extra-spin video and the
// payouts that the wheel's sectors are wired to.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class switchcamera : public Script {
public:
    Handle<GameObject> maincam;
    Handle<GameObject> maincanvus;
    Handle<GameObject> fortunecam;
    Handle<GameObject> furtunecanvus;
    Handle<GameObject> furtunecanvus2;
    Handle<Button> SpinBtn;
    Handle<GameObject> rewardedspin;  // the extra-spin offer
    Handle<Text> spinwheeltext;
    Handle<Text> spinwheeltextMAINMENU;

    void start() override;
    void update() override;
    void fortunewheelopen();
    void closefortunewheelopen();
    // The spin button: the free spin is spent.
    void clickcounter();
    static void describe(ClassBuilder<switchcamera>& c);
};

class rewardedspin : public Script {
public:
    void REWARDEDVIDEO();
    static void describe(ClassBuilder<rewardedspin>& c);
};

// What each sector of the wheel pays into "totalCash".
class TestEvent : public Script {
public:
    template <int Cash>
    void HitEvent() {
        pay(Cash);
    }
    void HitEvent_2500000();
    void TestEvent_1();
    void ResultEvent();
    static void describe(ClassBuilder<TestEvent>& c);

private:
    static void pay(int cash);
};

}  // namespace tillmark
