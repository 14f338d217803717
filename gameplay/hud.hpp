#pragma once
// The driving screen's read-outs: the speed, the gear direction and the tool
// of the level, and a small map of the farm around the player's vehicle.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gameplay/player_vehicle.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

class DirectionArrow;

class DriveHud : public Script {
public:
    Handle<Text> speed;
    Handle<Text> gear;
    Handle<Text> tool;
    std::vector<std::string> toolNames;  // the tool of level i + 1
    float kmh = 0;         // the vehicle's speed over the ground at the last frame
    bool reverse = false;  // going (or about to go) backwards

    void update() override;
    static void describe(ClassBuilder<DriveHud>& c);

private:
    // Writes `head` then `tail` into the label only when it reads otherwise,
    // so an unchanged read-out costs no allocation.
    void show(const Handle<Text>& label, std::string_view head, std::string_view tail = {});
    PlayerVehicle vehicle_;
};

// North up, `metresAcross` wide round the vehicle. The ground, the roads and
// the water (from their renderers), the buildings and the trees (from their
// colliders) are painted once; the level's field cells every repaint, worked
// ones apart; the vehicle is an arrow turned with it, and the target of its
// direction arrow a dot, kept at the map's edge when it lies beyond.
class FarmMap : public Script {
public:
    Handle<Image> image;
    Handle<GameObject> vehicleMark;
    Handle<GameObject> targetMark;
    Vec2 worldMin{-400, -400};  // x, z of the painted ground
    Vec2 worldMax{400, 400};
    float metresAcross = 200;
    int pixels = 128;
    float repaintSeconds = 0.2f;
    std::vector<Handle<GameObject>> roads;
    std::vector<Handle<GameObject>> water;
    std::vector<Handle<GameObject>> buildings;
    std::vector<Handle<GameObject>> trees;
    std::vector<Handle<GameObject>> fields;  // the cells of level i + 1 are its children
    Color ground{0.42f, 0.62f, 0.3f, 1};
    Color roadColor{0.72f, 0.68f, 0.58f, 1};
    Color waterColor{0.3f, 0.5f, 0.8f, 1};
    Color buildingColor{0.55f, 0.25f, 0.2f, 1};
    Color treeColor{0.15f, 0.35f, 0.15f, 1};
    Color fieldColor{0.62f, 0.5f, 0.25f, 1};
    Color workedColor{0.95f, 0.85f, 0.45f, 1};
    int workedCells = 0;  // at the last repaint

    ~FarmMap() override;
    void start() override;
    void update() override;
    static void describe(ClassBuilder<FarmMap>& c);

private:
    struct Raster {
        int width = 0, height = 0;
        std::vector<Color32> px;
    };
    void paintWorld();
    // Works out whether the map shows something new; the picture is painted
    // when it is drawn.
    void repaint(const GameObject& vehicle);
    void paint(Texture2D& picture);
    void place(GameObject& vehicle);
    // World x, z to a pixel of the map picture around `centre`.
    Vec2 toMap(Vec2 world, Vec2 centre) const;
    Raster world_;
    std::shared_ptr<Texture2D> picture_;
    // A repaint's working rows, kept so repainting while driving allocates nothing.
    std::vector<int> column_, row_;
    std::vector<Color32> px_;
    // What the last repaint showed: the vehicle's pixel and the cells worked.
    struct Painted {
        int x = 0, z = 0, worked = -1;
        friend bool operator==(const Painted&, const Painted&) = default;
    };
    std::vector<Handle<BoxCollider>> cells_;  // the cells' triggers, and where they stand
    std::vector<Vec2> cellAt_;
    Handle<Image> vehicleImage_;
    Handle<Image> targetImage_;
    Painted painted_;
    Vec2 paintedCentre_{};
    float sinceRepaint_ = 0;
    PlayerVehicle vehicle_;
    Handle<DirectionArrow> arrow_;  // the direction arrow of `arrowOwner_`
    Handle<GameObject> arrowOwner_;
};

}  // namespace tillmark
