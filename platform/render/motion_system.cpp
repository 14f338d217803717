// Moves animations on once a frame, before the scripts' update,
// so every script of the frame sees this frame's pose. Runs headless too: an
// animated object is where it would be on screen.
#include "platform/engine/engine.hpp"
#include "platform/engine/modules.hpp"
#include "platform/render/animation.hpp"

namespace tillmark {

namespace {

class MotionSystem : public EngineModule {
public:
    explicit MotionSystem(Engine& engine) : engine_(engine) {}

    void processInput() override { stepMotion(engine_, engine_.deltaTime()); }

private:
    Engine& engine_;
};

[[maybe_unused]] const bool registered =
    registerModule(10, [](Engine& engine, const RunOptions&) { return std::make_unique<MotionSystem>(engine); });

}  // namespace

}  // namespace tillmark
