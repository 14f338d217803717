#pragma once
// One of the twenty garage vehicles, built from its slot in the vehicle
// table: its body and wheel models (body style, bonnet, rim colour) and the
// slot's stored paint. In the showroom it also sizes the model (size class,
// wheel sizes) and lays the decals on its bonnet; on a level's vehicle it
// keeps the size its wheel colliders were tuned for, sets the drive values
// that follow the slot's rating bars and keeps the wheels on their
// suspension.
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class GarageVehicle : public Script {
public:
    int slot = 0;
    // Objects whose renderers (their own and their children's) wear the paint.
    std::vector<Handle<GameObject>> paintwork;
    // The decal choices of the model, as children (the decal script's entries).
    Handle<GameObject> decals;
    // The body model's object and the wheels', front left, front right, rear
    // left, rear right.
    Handle<GameObject> body;
    std::vector<Handle<GameObject>> wheels;

    void start() override;
    void lateUpdate() override;
    // The object the garage's paint switcher paints through, and the decal entries.
    GameObject* paintGroup() const;
    std::vector<Handle<GameObject>> decalChoices() const;
    void wear(int paint);
    static void describe(ClassBuilder<GarageVehicle>& c);

private:
    void dress();
    void shape();
    void drive();
    bool driven_ = false;
};

}  // namespace tillmark
