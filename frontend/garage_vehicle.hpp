#pragma once
// One of the twenty garage vehicles, built from its slot in the vehicle
// table: in the showroom it shapes the model (size class, wheels, bonnet, cab
// or open seat, trim) and wears the slot's stored paint; on a level's vehicle
// it also sets the drive values that follow the slot's rating bars.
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

    void start() override;
    // The object the garage's paint switcher paints through, and the decal entries.
    GameObject* paintGroup() const;
    std::vector<Handle<GameObject>> decalChoices() const;
    void wear(int paint);
    static void describe(ClassBuilder<GarageVehicle>& c);

private:
    void shape();
    void drive();
    void dress();
};

}  // namespace tillmark
