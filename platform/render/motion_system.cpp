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

    void processInput() override {
        double dt = engine_.deltaTime();
        const auto& objects = engine_.objects();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            GameObject& o = *objects[i];
            if (!o.activeInHierarchy() || o.pendingDestroy()) continue;
            for (auto& c : o.components()) {
                if (!c->enabled()) continue;
                if (auto* animator = dynamic_cast<Animator*>(c.get())) animator->apply();
                else if (auto* anim = dynamic_cast<Animation*>(c.get())) anim->advance(dt);
            }
        }
    }

private:
    Engine& engine_;
};

[[maybe_unused]] const bool registered =
    registerModule(10, [](Engine& engine, const RunOptions&) { return std::make_unique<MotionSystem>(engine); });

}  // namespace

}  // namespace tillmark
