// Physics cost of a level's load on one core: one driven tractor whose blade
// crosses a 220-cell trigger field, and twenty parked tractors asleep around
// it. Reports microseconds per physics step (world step and contact reports)
// and the steps per second that buys.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gameplay/drive_controllers.hpp"
#include "platform/engine/log.hpp"
#include "platform/host/game_host.hpp"
#include "platform/physics/physics.hpp"

using namespace tillmark;

namespace {

GameObject* place(GameHost& host, const std::string& prefab, Vec3 at, const char* tag = nullptr) {
    std::string error;
    GameObject* o = host.scenes().instantiate(host.engine(), prefab, nullptr, error);
    if (!o) {
        std::fprintf(stderr, "physics_bench: %s\n", error.c_str());
        return nullptr;
    }
    o->transform().setPosition(at);
    if (tag) o->setTag(tag);
    return o;
}

struct Phase {
    const char* name;
    std::vector<double> steps;
    void print() const {
        std::vector<double> s = steps;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double x : s) sum += x;
        double mean = sum / static_cast<double>(s.size());
        std::printf("physics_bench: %-28s %5zu steps  mean %6.1f us  median %6.1f us  p95 %6.1f us  %8.0f steps/s\n", name,
                    s.size(), mean * 1e6, s[s.size() / 2] * 1e6, s[s.size() * 95 / 100] * 1e6, 1.0 / mean);
    }
};

}  // namespace

int main() {
    Log::setInfoEcho(false);
    GameHost host({"", "", 1, {}});
    Engine& engine = host.engine();
    PhysicsWorld* world = host.module<PhysicsWorld>();
    if (!world) return 1;

    GameObject& ground = engine.createObject("Ground");
    auto& plane = ground.addComponent<MeshCollider>();
    plane.size = {400, 0, 400};
    // "plough" cells: the blade meets them without consuming them, so the
    // field keeps its 220 cells for every pass.
    for (int i = 0; i < 220; ++i)
        if (!place(host, "FieldCell", {-2.7f + 0.6f * static_cast<float>(i % 10), 0, 0.6f * static_cast<float>(i / 10)}, "plough"))
            return 1;
    GameObject* driven = place(host, "Tractor", {0, 1.05f, -8});
    if (!driven) return 1;
    for (int i = 0; i < 20; ++i)
        if (!place(host, "Tractor", {20.0f + 8.0f * static_cast<float>(i % 5), 1.05f, -20.0f + 10.0f * static_cast<float>(i / 5)}))
            return 1;
    auto* drive = driven->getComponent<TractorControlFLAT>();

    constexpr double dt = Engine::kFixedStep;  // one physics step a frame
    // The parked tractors settle on their springs and fall asleep.
    for (int i = 0; i < 250; ++i) engine.frame(dt);
    PhysicsWorld::StepStats settled = world->stats();

    Phase crossing{"driven across the field", {}}, whole{"whole run", {}};
    std::vector<double> frames;
    drive->onRace();
    int maxPairs = 0;
    for (int i = 0; i < 500; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        engine.frame(dt);
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        PhysicsWorld::StepStats s = world->stats();
        whole.steps.push_back(s.seconds);
        if (s.triggerPairs > 0) crossing.steps.push_back(s.seconds);
        maxPairs = std::max(maxPairs, s.triggerPairs);
        // Back and forth over the field.
        float z = driven->transform().position().z;
        if (z > 25 && drive->throttle > 0) drive->onBreak();
        if (z < -8 && drive->throttle < 0) drive->onRace();
    }
    PhysicsWorld::StepStats end = world->stats();
    std::printf("physics_bench: %d colliders, %d bodies (%d asleep after settling), up to %d trigger pairs a step\n",
                end.colliders, end.awakeBodies + end.sleepingBodies, settled.sleepingBodies, maxPairs);
    if (crossing.steps.empty()) {
        std::printf("physics_bench: the driven tractor never reached the field\n");
        return 1;
    }
    crossing.print();
    whole.print();
    double frameSum = 0;
    for (double f : frames) frameSum += f;
    std::printf("physics_bench: whole frame with scripts and modules: mean %.1f us\n", frameSum / static_cast<double>(frames.size()) * 1e6);
    double mean = 0;
    for (double s : whole.steps) mean += s;
    mean /= static_cast<double>(whole.steps.size());
    bool ok = mean < 100e-6;
    std::printf("physics_bench: goal under 100 us per step: %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
