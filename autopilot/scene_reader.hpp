#pragma once
// What the autopilot may know: what a player sees on the screen (the controls,
// the panels, the countdown, an advert) and what the scene states openly (where
// the vehicle, the marker volumes and the field's standing cells are, what is
// solid). It reads; it never changes the game.
#include <optional>
#include <string>
#include <vector>

#include "autopilot/geometry.hpp"
#include "autopilot/ground_map.hpp"
#include "autopilot/landmarks.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/canvas.hpp"

namespace tillmark::autopilot {

struct Volume {
    GroundBox floor;
    GameObject* object = nullptr;
};

// The vehicle's build, as far as driving it needs.
struct VehicleBuild {
    float wheelbase = 2.5f;        // front axle to rear axle, metres
    Vec2 bodyHalf{1, 2};           // across and along, of its solid parts
    float bodyCenter = 0;          // of those parts, ahead of the vehicle's centre
    float groundHeight = 0;        // where its wheels meet the ground
};

// The tool the vehicle carries: its working width and how far the middle of
// it is ahead of the vehicle's centre.
struct ToolReach {
    float width = 0;
    float ahead = 0;
};

class SceneReader {
public:
    SceneReader(Engine& engine, const Landmarks& names) : engine_(engine), names_(names) {}

    const std::string& sceneName() const { return engine_.activeScene().name; }

    // --- the world
    GameObject* vehicle() const;  // the one being driven
    Pose pose(const GameObject& vehicle) const;
    float forwardSpeed(const GameObject& vehicle) const;  // m/s, negative backwards
    // The steer angle of the front wheels in degrees (the wheels a player sees turn).
    std::optional<float> frontSteer(const GameObject& vehicle) const;
    VehicleBuild build(const GameObject& vehicle) const;
    std::optional<ToolReach> tool(const GameObject& vehicle) const;
    std::vector<Volume> volumes(const std::string& tag) const;
    std::vector<Volume> route() const;  // the route markers still shown
    std::optional<Volume> thresher() const;
    std::vector<Vec2> standingCells() const;
    // Half the width of a standing cell's volume (the smaller side), 0 without one.
    float cellHalf() const;
    // Solid scenery between `min` and `max` that stands in a vehicle's way
    // (not the vehicle, nothing that moves, nothing it drives over).
    std::vector<Obstacle> obstacles(const GameObject& vehicle, Vec2 min, Vec2 max) const;

    // --- the screen
    GameObject* find(const std::string& nameOrPath) const;  // shown only
    bool exists(const std::string& path) const;              // shown or not
    bool shown(const std::string& nameOrPath) const { return find(nameOrPath) != nullptr; }
    // Where a finger presses the control, when it is shown, pressable and not under anything else.
    std::optional<Vec2> pressPoint(const std::string& nameOrPath) const;
    std::optional<ScreenRect> rect(const std::string& nameOrPath) const;
    // The steering wheel's turn as its picture shows it, degrees clockwise in 0..360.
    std::optional<float> wheelPicture() const;
    // The countdown the timer shows, in whole seconds.
    std::optional<int> secondsLeft() const;
    // The close button of a full-screen advert, once it shows one.
    bool advertShowing() const;
    std::optional<Vec2> advertClose() const;

private:
    bool standing(const GameObject& o, const GameObject* vehicle) const;
    bool partOf(const GameObject& o, const GameObject& root) const;
    Engine& engine_;
    const Landmarks& names_;
};

}  // namespace tillmark::autopilot
