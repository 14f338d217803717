#pragma once
// What both simulated advertising networks share: their own thread, their
// settings, the ad server's answer to each load, and the way a full-screen
// advert reaches the screen and the game hears about it.
//
// Only numbers cross to the network thread: the ad server draws from its
// random generator whether a load finds an advert, which one and how long it
// takes, and hands back a request number. What the game is told runs on the
// main thread, from the callbacks kept here under that number.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/ads/ad_overlay.hpp"
#include "platform/ads/network_settings.hpp"
#include "platform/ads/network_thread.hpp"
#include "platform/engine/engine.hpp"

namespace tillmark {

// What the game hears about a full-screen advert; each one comes from the
// network's thread, in the order it happened.
struct Presentation {
    std::function<void()> opened;  // after the application has gone to the background
    std::function<void()> videoEnded;
    std::function<void()> clicked;
    std::function<void(AdExit, bool watched)> left;  // before the application comes back
};

class SimulatedNetwork {
public:
    SimulatedNetwork(Engine& engine, AdOverlay& overlay, std::uint32_t seed, NetworkSettings settings);
    ~SimulatedNetwork();

    void setSettings(NetworkSettings s) { settings_ = s; }
    const NetworkSettings& settings() const { return settings_; }
    // Whether the network has an advert for the loads asked for from now on,
    // whatever its fill rate says.
    void setFill(bool hasAdverts) { fillOverride_ = hasAdverts; }

    // A load: after the network's latency, `done` gets the advert found (an
    // index in the house catalogue), or nothing when the network had none.
    void fetch(std::function<void(std::optional<std::size_t>)> done);
    // An exchange with the server that always answers, after the latency.
    void reply(std::function<void()> done);
    // A notification at once, in order with the others.
    void notify(std::function<void()> job);
    // Puts the advert on screen: false, telling nothing, while another one is up.
    bool present(std::size_t advert, bool video, ScreenOrientation orientation, bool testAdvert, Presentation tell);

    // The network's clock, moved on by the frames (real time since the start).
    void advanceTo(double seconds) { thread_.advanceTo(seconds); }
    void stop() { thread_.stop(); }

private:
    using Callback = std::function<void(std::optional<std::size_t>)>;
    // The callbacks waiting for the network thread; jobs that outlive the
    // network find it gone and do nothing.
    struct Waiting {
        std::map<std::uint64_t, Callback> callbacks;
    };

    void send(double fill, double latency, Callback done);

    Engine& engine_;
    AdOverlay& overlay_;
    NetworkSettings settings_;
    std::optional<bool> fillOverride_;
    std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
    std::uint64_t nextRequest_ = 0;
    NetworkThread thread_;
};

}  // namespace tillmark
