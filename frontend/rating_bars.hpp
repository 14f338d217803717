#pragma once
// The garage's four rating bars beside the vehicle on display: each grows from
// empty to the vehicle's rating at its own speed, and starts again from empty
// whenever the garage shows another vehicle.
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class speedcontroller : public Script {
public:
    // Bar units per second.
    static constexpr float kComfortSpeed = 0.8f, kBrakesSpeed = 0.6f, kEngineSpeed = 0.4f, kLandingGearSpeed = 0.2f;

    Handle<GameObject> comfort, brakes, engine, landinggear;  // each carries a slider
    float comfortint = 0, brakesint = 0, engineint = 0, landinggearint = 0;  // targets
    float comfortintnew = 0, brakesintnew = 0, engineintnew = 0, landinggearintnew = 0;  // fills

    void onEnable() override { empty(); }
    void start() override { empty(); }
    void update() override;
    static void describe(ClassBuilder<speedcontroller>& c);

private:
    void empty();
};

}  // namespace tillmark
