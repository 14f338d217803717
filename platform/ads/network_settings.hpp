#pragma once
// How generous and how quick each simulated advertising network is: the share
// of loads that find an advert and the time a load takes. Given on the command
// line, e.g. `--ads primary=fill:0.9,latency:1.5 --ads secondary=fill:0.5`.
#include <optional>
#include <string>
#include <string_view>

namespace tillmark {

struct NetworkSettings {
    double fill = 1;     // share of loads that find an advert, 0..1
    double latency = 1;  // mean seconds a load takes; each load takes 0.5 to 1.5 times this
};

struct AdsSettings {
    NetworkSettings primary{0.9, 1.0};
    NetworkSettings secondary{0.8, 1.5};
};

// Applies one option's text to `settings`; keys it does not name keep their
// values. On a bad text, returns what is wrong and leaves `settings` alone.
std::optional<std::string> parseAdsOption(std::string_view text, AdsSettings& settings);

}  // namespace tillmark
