/*
 * Runs the option parser over two tables of texts, each time on a freshly built AdsSettings with
 * primary at fill 0.9 and latency 1.0 and secondary at 0.8 and 1.5. Accepted texts are compared on
 * all four numbers, so a value that lands in the wrong network shows up. Refused texts are
 * compared on the exact message and on values that must have survived.
 */
#include "platform/ads/network_settings.hpp"

#include <gtest/gtest.h>

namespace tillmark {
namespace {

TEST(AdsOption, SetsTheNamedNetworkAndKeepsTheRest) {
    // The expected columns give both networks in full, with defaults wherever the text is silent:
    // "secondary=fill:0.5" expects {0.5, 1.5}, its latency being the default.
    struct Case {
        const char* text;
        NetworkSettings primary, secondary;
    } cases[] = {
        {"primary=fill:0.9,latency:1.5", {0.9, 1.5}, {0.8, 1.5}},
        {"secondary=fill:0.5", {0.9, 1.0}, {0.5, 1.5}},
        {"secondary=latency:0", {0.9, 1.0}, {0.8, 0}},
        {"primary=fill:0,fill:1", {1, 1.0}, {0.8, 1.5}},  // the last one counts
        {"primary=fill:1e-1", {0.1, 1.0}, {0.8, 1.5}},
    };
    for (const Case& c : cases) {
        AdsSettings s;
        EXPECT_EQ(parseAdsOption(c.text, s), std::nullopt) << c.text;
        EXPECT_EQ(s.primary.fill, c.primary.fill) << c.text;
        EXPECT_EQ(s.primary.latency, c.primary.latency) << c.text;
        EXPECT_EQ(s.secondary.fill, c.secondary.fill) << c.text;
        EXPECT_EQ(s.secondary.latency, c.secondary.latency) << c.text;
    }
}

TEST(AdsOption, RefusesBadTextAndChangesNothing) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"tertiary=fill:0.5", "unknown network \"tertiary\" (primary, secondary)"},
        {"primary", "expected NETWORK=KEY:VALUE,..., got \"primary\""},
        {"primary=", "no settings for primary"},
        {"primary=fill:1.5", "primary: fill is a share from 0 to 1, got 1.5"},
        {"primary=fill:-0.1", "primary: fill is a share from 0 to 1, got -0.1"},
        {"primary=fill:nan", "primary: fill is a share from 0 to 1, got nan"},
        {"secondary=latency:-1", "secondary: latency is seconds, 0 or more, got -1"},
        {"secondary=latency:inf", "secondary: latency is seconds, 0 or more, got inf"},
        {"secondary=latency:1.5s", "secondary: latency takes a number, got \"1.5s\""},
        {"secondary=latency:", "secondary: latency takes a number, got \"\""},
        {"primary=fill:0.5,", "primary: expected KEY:VALUE, got \"\""},
        {"primary=fill:0.5,speed:2", "primary: unknown setting \"speed\" (fill, latency)"},
        {"primary=fill 0.5", "primary: expected KEY:VALUE, got \"fill 0.5\""},
    };
    for (const Case& c : cases) {
        AdsSettings s;
        // 0.25 is neither the default nor a fill used in the table, so the check below notices a
        // reset as well as a half-applied text: "primary=fill:0.5," starts with a good pair, yet
        // 0.5 must not stick.
        s.primary.fill = 0.25;
        EXPECT_EQ(parseAdsOption(c.text, s), c.error) << c.text;
        EXPECT_EQ(s.primary.fill, 0.25) << c.text;
        EXPECT_EQ(s.secondary.latency, 1.5) << c.text;
    }
}

}  // namespace
}  // namespace tillmark
