/*
 * Reads an option such as primary=fill:0.5,latency:2 into the settings of one network. The text is
 * split at the equals sign, then at commas, then at colons; the first error ends the work and
 * comes back as a message, while an empty optional means success.
 */
#include "platform/ads/network_settings.hpp"

#include <charconv>
#include <cmath>

namespace tillmark {

namespace {

// The whole text must be a number: "0.5s" and an empty text are refused. Infinity and NaN do
// parse, so the ranges are checked by the caller.
std::optional<double> number(std::string_view text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<std::string> applySetting(std::string_view item, NetworkSettings& s) {
    std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) return "expected KEY:VALUE, got \"" + std::string(item) + "\"";
    std::string_view key = item.substr(0, colon), text = item.substr(colon + 1);
    std::optional<double> v = number(text);
    if (!v) return std::string(key) + " takes a number, got \"" + std::string(text) + "\"";
    if (key == "fill") {
        // Written as a negated range because NaN fails both comparisons and is refused this way.
        if (!(*v >= 0 && *v <= 1)) return "fill is a share from 0 to 1, got " + std::string(text);
        s.fill = *v;
    } else if (key == "latency") {
        if (!std::isfinite(*v) || *v < 0) return "latency is seconds, 0 or more, got " + std::string(text);
        s.latency = *v;
    } else {
        return "unknown setting \"" + std::string(key) + "\" (fill, latency)";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parseAdsOption(std::string_view text, AdsSettings& settings) {
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return "expected NETWORK=KEY:VALUE,..., got \"" + std::string(text) + "\"";
    std::string_view network = text.substr(0, eq), rest = text.substr(eq + 1);
    // Work happens on a copy, so an error in a later item leaves the caller's settings untouched.
    AdsSettings changed = settings;
    NetworkSettings* target = nullptr;
    if (network == "primary") target = &changed.primary;
    else if (network == "secondary") target = &changed.secondary;
    else return "unknown network \"" + std::string(network) + "\" (primary, secondary)";
    if (rest.empty()) return "no settings for " + std::string(network);
    while (true) {
        std::size_t comma = rest.find(',');
        // Without a comma, the substring takes all that remains. A trailing comma leaves an empty
        // last item, which is refused for lacking a colon; when a key is repeated, the last value
        // wins.
        if (auto error = applySetting(rest.substr(0, comma), *target)) return std::string(network) + ": " + *error;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    settings = changed;
    return std::nullopt;
}

}  // namespace tillmark
