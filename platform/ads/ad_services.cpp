/*
 * Ties both networks and the overlay to the engine's frame. Early in a frame the overlay gets its
 * time and input, at the end of drawing it paints, and at the frame's end the networks' clocks
 * move on. Both networks share the one overlay, so their full-screen adverts compete for the same
 * screen.
 */
#include "platform/ads/ad_services.hpp"

#include <random>

#include "platform/engine/modules.hpp"

namespace tillmark {

namespace {
std::uint32_t networkSeed(std::uint32_t runSeed, std::uint32_t network) {
    // Mixing the run's seed with the network's number gives the two networks separate sequences
    // that repeat for the same run seed.
    std::seed_seq seq{runSeed, network};
    std::uint32_t seed = 0;
    seq.generate(&seed, &seed + 1);
    return seed;
}
}  // namespace

AdServices::AdServices(Engine& engine, std::uint32_t seed, AdsSettings settings)
    : engine_(engine),
      overlay_(engine),
      primary_(std::make_shared<PrimaryNetwork>(engine, overlay_, networkSeed(seed, 1), settings.primary)),
      secondary_(engine, overlay_, networkSeed(seed, 2), settings.secondary) {}

// Stops the servers even when the engine never announced that it was quitting; after a normal quit
// this stops them a second time.
AdServices::~AdServices() { quitting(); }

AdServices* AdServices::of(const Engine& engine) {
    for (EngineModule* m : engine.modules())
        if (auto* ads = dynamic_cast<AdServices*>(m)) return ads;
    return nullptr;
}

void AdServices::configure(const AdsSettings& settings) {
    primary_->server().setSettings(settings.primary);
    secondary_.server().setSettings(settings.secondary);
}

void AdServices::processInput() {
    // Time passes before input is handled, so a press meets the overlay as this frame's time has
    // left it.
    overlay_.step(engine_.unscaledDeltaTime());
    overlay_.handleInput();
}

void AdServices::endGui() {
    primary_->drawBanners(overlay_);
    overlay_.drawFullScreen();
}

void AdServices::endFrame(double realTime) {
    primary_->server().advanceTo(realTime);
    secondary_.server().advanceTo(realTime);
}

void AdServices::quitting() {
    primary_->server().stop();
    secondary_.server().stop();
}

// The adverts draw after every other module's immediate drawing but before the
// window paints it (order 100), so they are on top of everything.
[[maybe_unused]] const bool registered =
    registerModule(50, [](Engine& engine, const RunOptions& options) -> std::unique_ptr<EngineModule> {
        // No settings are passed, so such a run starts with the default ones until configure() is
        // called.
        return std::make_unique<AdServices>(engine, options.seed);
    });

}  // namespace tillmark
