#pragma once
// The run's advertising: both simulated networks and the overlay they draw,
// owned by one engine module. The frames move the networks' clocks (real
// time, so a paused game still loads adverts), let time pass for the advert
// on screen, and draw the banners and the full-screen advert over everything.
#include <cstdint>
#include <memory>

#include "platform/ads/ad_overlay.hpp"
#include "platform/ads/network_settings.hpp"
#include "platform/ads/primary_network.hpp"
#include "platform/ads/secondary_network.hpp"
#include "platform/engine/engine.hpp"

namespace tillmark {

class AdServices : public EngineModule {
public:
    // Each network draws from its own generator, seeded from the run's seed.
    AdServices(Engine& engine, std::uint32_t seed, AdsSettings settings = {});
    ~AdServices() override;

    // The advertising of the engine's run, or null when the run has none.
    static AdServices* of(const Engine& engine);

    PrimaryNetwork& primary() { return *primary_; }
    SecondaryNetwork& secondary() { return secondary_; }
    AdOverlay& overlay() { return overlay_; }
    // New fill rates and latencies, for the loads asked for from now on.
    void configure(const AdsSettings& settings);

    void processInput() override;
    void endGui() override;
    void endFrame(double realTime) override;
    void quitting() override;

private:
    Engine& engine_;
    AdOverlay overlay_;
    std::shared_ptr<PrimaryNetwork> primary_;
    SecondaryNetwork secondary_;
};

}  // namespace tillmark
