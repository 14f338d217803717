#pragma once
// The secondary advertising network: initialised once with a game id, it
// loads and shows named placements and tells a listener how each went. Its
// placements are an interstitial picture and a rewarded video; a placement
// shown once must be loaded again before it can be shown again.
//
// Listeners are held weakly: one that is gone when its notification arrives
// hears nothing. Every notification is handled on the main thread.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/simulated_network.hpp"

namespace tillmark {

enum class SecondaryInitError { InvalidArgument };
enum class SecondaryLoadError { InitializeFailed, InvalidArgument, NoFill };
enum class SecondaryShowError { NotInitialized, NotReady, InvalidArgument, AlreadyShowing };
enum class ShowCompletionState { Skipped, Completed, Unknown };

// The names the network gives them: "INVALID_ARGUMENT", "NO_FILL", "COMPLETED", ...
std::string_view toString(SecondaryInitError e);
std::string_view toString(SecondaryLoadError e);
std::string_view toString(SecondaryShowError e);
std::string_view toString(ShowCompletionState s);

class SecondaryInitializationListener {
public:
    virtual ~SecondaryInitializationListener() = default;
    virtual void onInitializationComplete() = 0;
    virtual void onInitializationFailed(SecondaryInitError error, const std::string& message) = 0;
};

class SecondaryLoadListener {
public:
    virtual ~SecondaryLoadListener() = default;
    virtual void onAdLoaded(const std::string& placementId) = 0;
    virtual void onAdFailedToLoad(const std::string& placementId, SecondaryLoadError error, const std::string& message) = 0;
};

class SecondaryShowListener {
public:
    virtual ~SecondaryShowListener() = default;
    virtual void onShowFailure(const std::string& placementId, SecondaryShowError error, const std::string& message) = 0;
    virtual void onShowStart(const std::string& placementId) = 0;
    virtual void onShowClick(const std::string& placementId) = 0;
    // Skipped: the video's skip button. Completed: watched to the end, or a
    // picture closed by its button. Unknown: taken off screen before either.
    virtual void onShowComplete(const std::string& placementId, ShowCompletionState state) = 0;
};

class SecondaryNetwork {
public:
    // The placements the network serves.
    static constexpr const char* kInterstitialPlacement = "Interstitial_Android";
    static constexpr const char* kRewardedPlacement = "Rewarded_Android";

    SecondaryNetwork(Engine& engine, AdOverlay& overlay, std::uint32_t seed, NetworkSettings settings);

    // A game id is a number. Asked again while initialising, the listener
    // hears the same outcome; once initialised, it hears complete at once.
    // Test mode marks the adverts as test adverts.
    void initialize(std::string gameId, bool testMode, std::weak_ptr<SecondaryInitializationListener> listener);
    bool isInitialized() const { return state_ == State::Ready; }
    void load(std::string placementId, std::weak_ptr<SecondaryLoadListener> listener);
    void show(std::string placementId, std::weak_ptr<SecondaryShowListener> listener);
    bool isLoaded(const std::string& placementId) const;

    SimulatedNetwork& server() { return server_; }

private:
    enum class State { None, Initialising, Ready };
    struct Placement {
        bool video = false;
        std::optional<std::size_t> advert;
    };

    Placement* placement(const std::string& id);

    SimulatedNetwork server_;
    State state_ = State::None;
    bool testMode_ = false;
    std::vector<std::weak_ptr<SecondaryInitializationListener>> waitingForInit_;
    std::map<std::string, Placement> placements_;
};

}  // namespace tillmark
