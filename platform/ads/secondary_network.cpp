/*
 * Checks each request against the network's state and its two placements, then hands the work to
 * `server_`, which answers later through callbacks. Initialising moves `state_` from None to
 * Initialising and on to Ready, or back to None for a bad game id; loads and shows are refused
 * until it is Ready. A load that finds an advert stores its number in the placement, and a show
 * that reaches the screen takes it out again. Refusals go through `server_.notify`, so they reach
 * a listener by the same route as successes.
 */
#include "platform/ads/secondary_network.hpp"

#include <algorithm>
#include <cctype>

namespace tillmark {

std::string_view toString(SecondaryInitError e) {
    switch (e) {
        case SecondaryInitError::InvalidArgument: return "INVALID_ARGUMENT";
    }
    return "UNKNOWN";
}

std::string_view toString(SecondaryLoadError e) {
    switch (e) {
        case SecondaryLoadError::InitializeFailed: return "INITIALIZE_FAILED";
        case SecondaryLoadError::InvalidArgument: return "INVALID_ARGUMENT";
        case SecondaryLoadError::NoFill: return "NO_FILL";
    }
    return "UNKNOWN";
}

std::string_view toString(SecondaryShowError e) {
    switch (e) {
        case SecondaryShowError::NotInitialized: return "NOT_INITIALIZED";
        case SecondaryShowError::NotReady: return "NOT_READY";
        case SecondaryShowError::InvalidArgument: return "INVALID_ARGUMENT";
        case SecondaryShowError::AlreadyShowing: return "ALREADY_SHOWING";
    }
    return "UNKNOWN";
}

std::string_view toString(ShowCompletionState s) {
    switch (s) {
        case ShowCompletionState::Skipped: return "SKIPPED";
        case ShowCompletionState::Completed: return "COMPLETED";
        case ShowCompletionState::Unknown: return "UNKNOWN";
    }
    return "UNKNOWN";
}

SecondaryNetwork::SecondaryNetwork(Engine& engine, AdOverlay& overlay, std::uint32_t seed, NetworkSettings settings)
    : server_(engine, overlay, seed, settings) {
    placements_[kInterstitialPlacement] = {false, std::nullopt};
    placements_[kRewardedPlacement] = {true, std::nullopt};
}

// The pointer stays good as long as the network does: the constructor fills the map and nothing
// erases from it.
SecondaryNetwork::Placement* SecondaryNetwork::placement(const std::string& id) {
    auto it = placements_.find(id);
    return it == placements_.end() ? nullptr : &it->second;
}

bool SecondaryNetwork::isLoaded(const std::string& placementId) const {
    auto it = placements_.find(placementId);
    return it != placements_.end() && it->second.advert.has_value();
}

void SecondaryNetwork::initialize(std::string gameId, bool testMode, std::weak_ptr<SecondaryInitializationListener> listener) {
    // Once Ready, the id and test mode passed in are ignored: even "50x2" hears complete.
    if (state_ == State::Ready) {
        server_.notify([listener] {
            if (auto l = listener.lock()) l->onInitializationComplete();
        });
        return;
    }
    // Queued before the state check, so whoever asks during Initialising is answered along with
    // the first caller, whose game id and test mode are the ones that count.
    waitingForInit_.push_back(std::move(listener));
    if (state_ == State::Initialising) return;
    state_ = State::Initialising;
    testMode_ = testMode;
    // The empty id needs its own test because `all_of` is true for an empty range.
    bool valid = !gameId.empty() && std::all_of(gameId.begin(), gameId.end(), [](unsigned char c) { return std::isdigit(c); });
    server_.reply([this, valid, gameId] {
        // Set before any listener is called, so one that loads from inside
        // onInitializationComplete finds the network Ready.
        state_ = valid ? State::Ready : State::None;
        // Moved out first: after a failure a listener may call initialize again, which appends to
        // `waitingForInit_` and would upset a loop running over it.
        auto listeners = std::move(waitingForInit_);
        waitingForInit_.clear();
        for (auto& weak : listeners) {
            auto l = weak.lock();
            if (!l) continue;
            if (valid) l->onInitializationComplete();
            else l->onInitializationFailed(SecondaryInitError::InvalidArgument, "\"" + gameId + "\" is not a game id");
        }
    });
}

void SecondaryNetwork::load(std::string placementId, std::weak_ptr<SecondaryLoadListener> listener) {
    auto fail = [&](SecondaryLoadError error, std::string message) {
        server_.notify([listener, placementId, error, message] {
            if (auto l = listener.lock()) l->onAdFailedToLoad(placementId, error, message);
        });
    };
    if (state_ != State::Ready) return fail(SecondaryLoadError::InitializeFailed, "the network is not initialised");
    if (!placement(placementId)) return fail(SecondaryLoadError::InvalidArgument, "no placement \"" + placementId + "\"");
    server_.fetch([this, listener, placementId](std::optional<std::size_t> found) {
        auto l = listener.lock();
        // Stored before the listener is looked at, so the advert is kept even when nobody hears of
        // it, and onAdLoaded can show it straight away. With no fill, an advert from an earlier
        // load stays.
        if (found) placement(placementId)->advert = found;
        if (!l) return;
        if (found) l->onAdLoaded(placementId);
        else l->onAdFailedToLoad(placementId, SecondaryLoadError::NoFill, "no advert for placement " + placementId);
    });
}

void SecondaryNetwork::show(std::string placementId, std::weak_ptr<SecondaryShowListener> listener) {
    auto fail = [&](SecondaryShowError error, std::string message) {
        server_.notify([listener, placementId, error, message] {
            if (auto l = listener.lock()) l->onShowFailure(placementId, error, message);
        });
    };
    if (state_ != State::Ready) return fail(SecondaryShowError::NotInitialized, "the network is not initialised");
    Placement* p = placement(placementId);
    if (!p) return fail(SecondaryShowError::InvalidArgument, "no placement \"" + placementId + "\"");
    if (!p->advert) return fail(SecondaryShowError::NotReady, "placement " + placementId + " is not ready");
    Presentation tell;
    tell.opened = [listener, placementId] {
        if (auto l = listener.lock()) l->onShowStart(placementId);
    };
    tell.clicked = [listener, placementId] {
        if (auto l = listener.lock()) l->onShowClick(placementId);
    };
    // A skip decides the state whatever `watched` says; otherwise `watched` does. A video watched
    // through and then left with back gives Completed, one left early with back gives Unknown.
    tell.left = [listener, placementId](AdExit exit, bool watched) {
        ShowCompletionState state = exit == AdExit::Skipped ? ShowCompletionState::Skipped
                                    : watched               ? ShowCompletionState::Completed
                                                            : ShowCompletionState::Unknown;
        if (auto l = listener.lock()) l->onShowComplete(placementId, state);
    };
    // A refusal here leaves the advert in the placement, so the show can be tried again without a
    // new load.
    if (!server_.present(*p->advert, p->video, ScreenOrientation::Landscape, testMode_, std::move(tell)))
        return fail(SecondaryShowError::AlreadyShowing, "another advert is on screen");
    p->advert.reset();
}

}  // namespace tillmark
