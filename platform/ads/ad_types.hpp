#pragma once
// What the game hands the advertising networks and what they hand back:
// requests, errors, rewards, paid values, banner sizes and positions, and the
// notification lists that handlers subscribe to.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tillmark {

// A request with no targeting and no extras: the only kind the game makes.
struct AdRequest {};

struct AdError {
    int code = 0;
    std::string message;
};

// What a rewarded video pays, as the network describes it.
struct Reward {
    std::string type;
    double amount = 0;
};

// An advert's earnings, reported when it is shown.
struct AdValue {
    std::string currencyCode;
    std::int64_t valueMicros = 0;
};

// Banner sizes in density-independent units.
struct AdSize {
    int widthDp = 0;
    int heightDp = 0;
    static const AdSize Banner;           // 320 x 50
    static const AdSize MediumRectangle;  // 300 x 250
    friend bool operator==(const AdSize&, const AdSize&) = default;
};
inline constexpr AdSize AdSize::Banner{320, 50};
inline constexpr AdSize AdSize::MediumRectangle{300, 250};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

enum class ScreenOrientation { Portrait, Landscape };

// A notification: every subscribed handler hears each raise, in the order
// they subscribed. A handler that subscribes more handlers during a raise
// is heard from the next raise on.
template <class... Args>
class AdEvent {
public:
    void subscribe(std::function<void(Args...)> handler) { handlers_.push_back(std::move(handler)); }
    void raise(const Args&... args) const {
        // A copy, since the handler may subscribe more and move the list.
        for (std::size_t i = 0, n = handlers_.size(); i < n; ++i) {
            auto handler = handlers_[i];
            handler(args...);
        }
    }

private:
    std::vector<std::function<void(Args...)>> handlers_;
};

}  // namespace tillmark
