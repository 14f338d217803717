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

    // Animators first: each picks the clip its object's animation then plays.
    void processInput() override {
        double dt = engine_.deltaTime();
        // By index: a script called from here may add one.
        auto& animators = RunList<Animator>::of(engine_);
        for (std::size_t i = 0; i < animators.size(); ++i)
            if (runs(*animators[i])) animators[i]->apply();
        auto& animations = RunList<Animation>::of(engine_);
        for (std::size_t i = 0; i < animations.size(); ++i)
            if (runs(*animations[i])) animations[i]->advance(dt);
    }

private:
    static bool runs(const Component& c) {
        const GameObject& o = c.gameObject();
        return c.enabled() && o.activeInHierarchy() && !o.pendingDestroy();
    }
    Engine& engine_;
};

[[maybe_unused]] const bool registered =
    registerModule(10, [](Engine& engine, const RunOptions&) { return std::make_unique<MotionSystem>(engine); });

}  // namespace

}  // namespace tillmark
