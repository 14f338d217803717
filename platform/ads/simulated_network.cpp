/*
 * Turns every request into a numbered round trip: `send` keeps the callback on this side, the
 * network thread draws the answer and waits out the delay, and the delivery finds the callback
 * again by its number. `fetch`, `reply` and `notify` differ only in the fill and latency they
 * pass. `present` opens the overlay and turns its events into notifications, pausing and resuming
 * the application around them.
 */
#include "platform/ads/simulated_network.hpp"

#include <random>

#include "platform/ads/house_adverts.hpp"

namespace tillmark {

SimulatedNetwork::SimulatedNetwork(Engine& engine, AdOverlay& overlay, std::uint32_t seed, NetworkSettings settings)
    : engine_(engine), overlay_(overlay), settings_(settings), thread_(engine.mainThread(), seed) {}

SimulatedNetwork::~SimulatedNetwork() { thread_.stop(); }

void SimulatedNetwork::send(double fill, double latency, Callback done) {
    std::uint64_t id = nextRequest_++;
    waiting_->callbacks.emplace(id, std::move(done));
    std::weak_ptr<Waiting> waiting = waiting_;
    std::size_t adverts = HouseAds::catalogue().size();
    thread_.submit([waiting, id, fill, latency, adverts](NetworkThread::Turn& turn) {
        // Every request draws the same three numbers, so one answer never
        // shifts the draws of the next.
        std::uniform_real_distribution<double> unit(0, 1);
        // `unit` draws from 0 up to but not including 1, so a fill of 1 always finds an advert and
        // 0 never does.
        bool filled = unit(turn.random()) < fill;
        std::size_t advert = std::uniform_int_distribution<std::size_t>(0, adverts - 1)(turn.random());
        // Between half and one and a half times the latency: 0.4 s gives 0.2 to 0.6 s, and a
        // latency of 0 stays 0.
        double delay = latency * (0.5 + unit(turn.random()));
        turn.after(delay, [waiting, id, filled, advert](NetworkThread::Turn& later) {
            later.deliver([waiting, id, filled, advert] {
                auto w = waiting.lock();
                if (!w) return;
                auto it = w->callbacks.find(id);
                if (it == w->callbacks.end()) return;
                // Taken out of the map before it runs, so a callback runs once at most and may
                // send new requests itself.
                Callback callback = std::move(it->second);
                w->callbacks.erase(it);
                callback(filled ? std::optional<std::size_t>(advert) : std::nullopt);
            });
        });
    });
}

void SimulatedNetwork::fetch(std::function<void(std::optional<std::size_t>)> done) {
    double fill = fillOverride_ ? (*fillOverride_ ? 1.0 : 0.0) : settings_.fill;
    send(fill, settings_.latency, std::move(done));
}

void SimulatedNetwork::reply(std::function<void()> done) {
    send(1, settings_.latency, [done = std::move(done)](std::optional<std::size_t>) { done(); });
}

void SimulatedNetwork::notify(std::function<void()> job) {
    send(1, 0, [job = std::move(job)](std::optional<std::size_t>) { job(); });
}

bool SimulatedNetwork::present(std::size_t advert, bool video, ScreenOrientation orientation, bool testAdvert,
                               Presentation tell) {
    FullScreenShow show;
    show.advert = advert;
    show.video = video;
    show.orientation = orientation;
    show.testAdvert = testAdvert;
    show.videoEnded = [this, f = tell.videoEnded] {
        if (f) notify(f);
    };
    show.clicked = [this, f = tell.clicked] {
        if (f) notify(f);
    };
    // Notifies even when `tell.left` is empty, unlike the two above, because the application has
    // to be resumed either way.
    show.left = [this, f = tell.left](AdExit exit, bool watched) {
        notify([this, f, exit, watched] {
            if (f) f(exit, watched);
            engine_.setApplicationPaused(false);
        });
    };
    // Comes before the pause is queued, so a refused advert never pauses the game.
    if (!overlay_.open(std::move(show))) return false;
    notify([this, f = tell.opened] {
        engine_.setApplicationPaused(true);
        if (f) f();
    });
    return true;
}

}  // namespace tillmark
