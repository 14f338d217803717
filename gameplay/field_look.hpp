#pragma once
// What the field shows of the work done on it: cells that change their look
// once a tool has worked them, the crop of the mode on every cell, and
// effects that ride along behind the player's vehicle (the dust of a plough).
#include <memory>
#include <string>
#include <vector>

#include "gameplay/player_vehicle.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/material.hpp"

namespace tillmark {

// A cell that stays where it is when worked (a tool only switches its trigger
// off): once its trigger is off, the renderer on the cell takes `worked`.
class CellLook : public Script {
public:
    std::shared_ptr<Material> worked;
    void start() override;
    void update() override;
    static void describe(ClassBuilder<CellLook>& c);

private:
    Handle<BoxCollider> trigger_;
    Handle<Renderer> look_;
};

// The ripe crop of the game mode on every cell under `cells`: each cell's own
// renderer takes the mode's plants (their ears, bolls or flowers with them).
// Entry m - 1 of each list is mode m; other modes get the first.
class CropOfMode : public Script {
public:
    Handle<GameObject> cells;
    std::vector<std::string> stalkMeshes;
    std::vector<std::shared_ptr<Material>> stalkMaterials;
    void start() override;
    static void describe(ClassBuilder<CropOfMode>& c);
};

// Keeps its object at `offset` in the frame of the player's vehicle, turned as
// the vehicle is: emitters here leave their particles behind it.
class VehicleFollower : public Script {
public:
    Vec3 offset{};
    void lateUpdate() override;
    static void describe(ClassBuilder<VehicleFollower>& c);

private:
    PlayerVehicle vehicle_;
};

}  // namespace tillmark
