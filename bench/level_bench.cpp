// Whole 430-second GamePlay levels, headless at 60 frames a second, one after
// another in one process: how many simulated seconds one wall second buys per
// level, against two floors measured in the same run (an empty engine frame,
// and Bullet alone stepping one driven vehicle on flat ground at the game's
// fixed step); the heap allocations a frame makes once the level is under way;
// the same levels driven: each one's recorded drive (the pedals and the
// steering widget, the field worked pass by pass to its end) replayed in the
// process, its frames timed and, once the level is under way, its allocations
// counted with the frames that make any; and the peak memory of the run.
#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "core/shared_services.hpp"
#include "platform/engine/log.hpp"
#include "platform/host/console.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/ui/widgets.hpp"

using namespace tillmark;

namespace {

// Every heap allocation of the process goes through these.
std::atomic<long long> g_allocations{0};

constexpr double kDt = 1.0 / 60.0;
constexpr int kLevelFrames = 430 * 60 + 150;  // the level runs out, then its failed panel
constexpr int kSteadyFrames = 600;            // ten seconds counted for allocations,
constexpr int kSteadyEnd = 429 * 60;          // ending a second before the countdown does

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Result {
    double perFrame = 0;       // wall seconds
    double allocsPerFrame = 0;  // over the steady frames
    bool timedOut = false;
};

Result playLevel(int level) {
    resetProcessStatics();
    GameHost host({"", "", 1, {}});
    Prefs::setInt("modeselectionz", 1);
    GuiManagers::lvlNumber = level;
    Result r;
    if (!host.loadNow("GamePlay")) return r;
    Engine& engine = host.engine();
    // The first task prompt holds the clock until it is dismissed.
    engine.frame(kDt);
    GameObject* ok = engine.findPath("/Canvas/PromptPanel/OkButton");
    if (Button* b = ok ? ok->getComponent<Button>() : nullptr) b->click();
    auto t0 = std::chrono::steady_clock::now();
    long long allocs = 0;
    for (int i = 0; i < kLevelFrames; ++i) {
        if (i == kSteadyEnd - kSteadyFrames) allocs = g_allocations;
        if (i == kSteadyEnd) allocs = g_allocations - allocs;
        engine.frame(kDt);
    }
    r.perFrame = seconds(std::chrono::steady_clock::now() - t0) / kLevelFrames;
    r.allocsPerFrame = static_cast<double>(allocs) / kSteadyFrames;
    r.timedOut = Prefs::getInt("faileddd") == 10;
    return r;
}

// A level played: its recorded drive replayed through the console as the
// scenario tests replay it, every frame timed. The drive's own checks must
// pass (the field done, the level won), or the figure is not of a played level.
struct Drive {
    double perFrame = 0;  // wall seconds
    long long frames = 0;
    double allocsPerFrame = 0;  // once under way: from the sixth second on
    long long allocatingFrames = 0;
    bool won = false;
};
constexpr long long kUnderWay = 5 * 60;  // the scene built, its scripts started

Drive driveLevel(const std::string& script) {
    resetProcessStatics();
    GameHost host({"", "", 1, {}});
    std::ostringstream out;
    Console console(host, kDt, out);
    console.setLevelNumber(&GuiManagers::lvlNumber);
    Drive d;
    std::chrono::steady_clock::duration spent{};
    long long allocs = 0;
    console.setFrameRunner([&] {
        long long before = g_allocations;
        auto t0 = std::chrono::steady_clock::now();
        host.engine().frame(kDt);
        spent += std::chrono::steady_clock::now() - t0;
        if (d.frames++ < kUnderWay) return;
        allocs += g_allocations - before;
        if (g_allocations != before) ++d.allocatingFrames;
    });
    std::ifstream in(script);
    d.won = in && console.run(in, script) == 0;
    if (!d.won) std::fprintf(stderr, "level_bench: %s did not pass:\n%s", script.c_str(), out.str().c_str());
    if (d.frames) {
        d.perFrame = seconds(spent) / static_cast<double>(d.frames);
        if (d.frames > kUnderWay) d.allocsPerFrame = static_cast<double>(allocs) / static_cast<double>(d.frames - kUnderWay);
    }
    return d;
}

// The floor: the engine's own frame with nothing in it.
double emptyFrame() {
    Engine engine;
    constexpr int n = 200000;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) engine.frame(kDt);
    return seconds(std::chrono::steady_clock::now() - t0) / n;
}

// The physics floor: Bullet's own world with a ground box and one raycast
// vehicle at full throttle, stepped as a frame steps (0.02 s fixed steps on
// 1/60 s frames), nothing of the game around it.
double bulletFrame(double& kmh) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});

    btBoxShape groundShape({2000, 1, 2000});
    btDefaultMotionState groundState(btTransform(btQuaternion::getIdentity(), {0, -1, 0}));
    btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, &groundState, &groundShape));
    world.addRigidBody(&ground);

    btBoxShape chassisShape({1, 0.6f, 2});
    btVector3 inertia;
    chassisShape.calculateLocalInertia(2500, inertia);
    btDefaultMotionState chassisState(btTransform(btQuaternion::getIdentity(), {0, 1.5f, 0}));
    btRigidBody chassis(btRigidBody::btRigidBodyConstructionInfo(2500, &chassisState, &chassisShape, inertia));
    chassis.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&chassis);
    btVehicleRaycaster* caster = new btDefaultVehicleRaycaster(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_maxSuspensionForce = 60000;  // Bullet's 6000 N cannot hold a tractor up
    btRaycastVehicle vehicle(tuning, &chassis, caster);
    vehicle.setCoordinateSystem(0, 1, 2);
    world.addAction(&vehicle);
    for (int i = 0; i < 4; ++i) {
        // Hung just under the chassis, so the wheels' rays start outside it.
        btVector3 at((i % 2) ? 1.0f : -1.0f, -0.65f, (i < 2) ? 1.5f : -1.5f);
        btWheelInfo& w = vehicle.addWheel(at, {0, -1, 0}, {-1, 0, 0}, 0.4f, 0.5f, tuning, i < 2);
        w.m_suspensionStiffness = 20;
        w.m_wheelsDampingRelaxation = 2.3f;
        w.m_wheelsDampingCompression = 4.4f;
        w.m_frictionSlip = 1.5f;
        w.m_rollInfluence = 0.1f;
    }
    constexpr int n = 20000;
    double speedSum = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        speedSum += vehicle.getCurrentSpeedKmHour();
        // A tractor's pace: pulls up to 20 km/h, straight on (the ground is
        // wide enough for the whole run).
        const btScalar force = vehicle.getCurrentSpeedKmHour() < 20 ? 4000 : 0;
        for (int k = 2; k < 4; ++k) vehicle.applyEngineForce(force, k);
        world.stepSimulation(static_cast<btScalar>(kDt), 1, 0.02f);
    }
    const double perFrame = seconds(std::chrono::steady_clock::now() - t0) / n;
    kmh = speedSum / n;
    world.removeAction(&vehicle);
    world.removeRigidBody(&chassis);
    world.removeRigidBody(&ground);
    delete caster;
    return perFrame;
}

}  // namespace

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main() {
    Log::setInfoEcho(false);
    const double floor = emptyFrame();
    double kmh = 0;
    const double bullet = bulletFrame(kmh);
    std::printf("level_bench: floors: an empty engine frame %.2f us, Bullet alone with one vehicle %.2f us a frame "
                "(driving at %.0f km/h on average)\n",
                floor * 1e6, bullet * 1e6, kmh);
    struct Level {
        int number;
        double goal;  // times real time
    };
    const Level levels[] = {{1, 2000}, {2, 2000}, {6, 2000}, {7, 3000}, {8, 3000}};
    const std::string scenarios = GameHost::defaultAssetsDir() + "/../tests/scenarios/";
    bool allMet = true, allRan = true;
    for (const Level& l : levels) {
        Result r = playLevel(l.number);
        double speed = kDt / r.perFrame;
        bool met = speed >= l.goal;
        allMet = allMet && met && r.allocsPerFrame == 0;
        allRan = allRan && r.timedOut;
        std::printf("level_bench: level %d: %6.1f us a frame (%5.1fx Bullet alone), %5.0f times real time (goal %4.0f: %s), "
                    "%.2f allocations a frame (goal 0: %s), ran out of time: %s\n",
                    l.number, r.perFrame * 1e6, r.perFrame / bullet, speed, l.goal, met ? "met" : "MISSED",
                    r.allocsPerFrame, r.allocsPerFrame == 0 ? "met" : "MISSED", r.timedOut ? "yes" : "NO");
    }
    // Driven: the same levels with someone at the wheel working the field,
    // each drive replayed three times and the fastest kept (the others only
    // add what the rest of the machine took from it); the slowest is shown too.
    constexpr int kReplays = 3;
    for (const Level& l : levels) {
        const std::string script = scenarios + (l.number == 2 ? "mission_level2_drive.txt"
                                                              : "mission_drive_level" + std::to_string(l.number) + ".txt");
        Drive d;
        double slowest = 0;
        for (int k = 0; k < kReplays; ++k) {
            Drive run = driveLevel(script);
            slowest = std::max(slowest, run.perFrame);
            if (k == 0 || !run.won || (d.won && run.perFrame < d.perFrame)) d = run;
            if (!run.won) break;
        }
        double speed = d.perFrame > 0 ? kDt / d.perFrame : 0;
        bool met = d.won && speed >= l.goal;
        allMet = allMet && met;
        allRan = allRan && d.won;
        std::printf("level_bench: level %d driven to its end (%.0f s of play), fastest of %d replays: %6.1f us a frame "
                    "(%5.1fx Bullet alone; slowest %.1f us), %5.0f times real time (goal %4.0f: %s), once under way "
                    "%.3f allocations a frame (in %lld of %lld frames)\n",
                    l.number, static_cast<double>(d.frames) * kDt, kReplays, d.perFrame * 1e6, d.perFrame / bullet,
                    slowest * 1e6, speed, l.goal, met ? "met" : "MISSED", d.allocsPerFrame, d.allocatingFrames,
                    d.frames - kUnderWay);
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    double peak = ru.ru_maxrss / 1024.0;
    std::printf("level_bench: peak memory %.1f MiB (goal 40: %s)\n", peak, peak <= 40 ? "met" : "MISSED");
    std::printf("level_bench: goals %s\n", allMet && peak <= 40 ? "met" : "MISSED");
    return allRan ? 0 : 1;
}
