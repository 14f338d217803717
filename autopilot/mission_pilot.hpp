#pragma once
// Plays one level of the GamePlay scene with the player's controls: waits out
// each task prompt by pressing its OK, takes the tool, follows the route
// markers, sweeps the field's standing cells lane by lane, and goes home or
// to the thresher as the level asks; backs off, or uses the Reset control
// where the map has one, when the vehicle is stuck. It reads the scene
// through SceneReader and acts only through Hands.
#include <optional>
#include <string>
#include <vector>

#include "autopilot/field_cover.hpp"
#include "autopilot/hands.hpp"
#include "autopilot/path_follower.hpp"
#include "autopilot/route_planner.hpp"
#include "autopilot/scene_reader.hpp"

namespace tillmark::autopilot {

struct MissionReport {
    bool won = false;
    std::string reason;  // why it was lost
    std::string vehicle;
    int secondsUsed = 0;  // of the countdown
    int cellsWorked = 0;
    int resets = 0;
};

// How the wheel on the screen turns the vehicle's front wheels: learnt at the
// start by turning it to its stop, and followed as the speed changes it.
struct SteeringFeel {
    bool measured = false;
    float stop = 0;       // wheel degrees at either stop
    float frontStop = 0;  // front-wheel degrees there, at a standstill
    float gain = 0;       // front-wheel degrees per wheel degree, as last seen
};

class MissionPilot {
public:
    MissionPilot(Engine& engine, const Landmarks& names, Hands& hands, double frameSeconds);

    // Looks at the screen and the scene and moves the fingers: once before each frame.
    void step();
    const std::optional<MissionReport>& report() const { return report_; }
    // Stops, reporting the mission lost for `reason` (nothing once it has ended).
    void giveUp(const std::string& reason);

private:
    enum class Goal { None, Reach, Cover, Park };
    struct Target {
        Goal goal = Goal::None;
        GameObject* object = nullptr;
        GroundBox floor;
        std::string what;  // for the report
        friend bool operator==(const Target& a, const Target& b) { return a.goal == b.goal && a.object == b.object; }
    };

    void observe(const GameObject& vehicle);
    void calibrate(const GameObject& vehicle);
    Target choose(const GameObject& vehicle) const;
    void begin(const GameObject& vehicle);
    void startPass(const GameObject& vehicle);
    void endPass(const GameObject& vehicle);
    void drive(const GameObject& vehicle);
    void wait(const GameObject& vehicle);
    void recover();
    void stuck(const GameObject& vehicle);
    // The cheapest route to one of the goals from where the vehicle stands, or
    // nothing with the reason; `then` is driven on from each goal, so it must be clear.
    struct Route {
        std::size_t goal;
        Path path;
    };
    std::optional<Route> route(const GameObject& vehicle, const std::vector<PlanGoal>& goals, std::string& why,
                               const std::vector<Path>& then = {}) const;
    void follow(Path path, float endSpeed, std::vector<float> limits = {});
    void steerFront(float radians);
    void holdStill();
    void finish(bool won, const std::string& reason);
    std::optional<Vec2> pedalPoint(Pedal p) const;

    Engine& engine_;
    const Landmarks& names_;
    Hands& hands_;
    SceneReader reader_;
    double frameSeconds_;
    std::optional<MissionReport> report_;

    SteeringFeel feel_;
    int calibration_ = 0;      // frames into the measuring of the wheel
    float wheel_ = 0;          // the wheel's turn as its picture shows it, degrees
    float wheelBefore_ = 0;    // a frame earlier: what the front wheels show now
    VehicleBuild build_;
    VehicleShape shape_;

    Target target_;
    std::optional<PathFollower> follower_;
    std::optional<FieldShape> field_;
    CoverOptions cover_;
    float reach_ = 0;              // across a lane, where the tool works cells; 0 until known
    float reachSeen_ = 0;          // the farthest across that a lane has worked a cell
    std::optional<Pass> pass_;     // the lane being driven
    std::size_t laneFrom_ = 0;     // where on its path the lane's straight begins
    std::vector<Vec2> passCells_;  // what stood when the straight began
    int idlePasses_ = 0;

    double elapsed_ = 0;
    double stillFor_ = 0;      // seconds the vehicle has not moved while it should
    int stuckTimes_ = 0;       // on the way to the current target
    double recovering_ = 0;    // seconds of backing off left
    std::optional<double> arrived_;  // seconds waited at the target once reached
    int backOff_ = 1;          // the direction to back off in
    int resets_ = 0;

    std::optional<int> firstSeconds_, lastSeconds_;
    std::optional<std::size_t> firstCells_;
    std::size_t cells_ = 0;
    std::string vehicleName_;
};

}  // namespace tillmark::autopilot
