/*
 * Tests the tick conversions, then a clock built on a fixed instant, and last the clock a game
 * host brings along. The fixed start makes exact comparisons possible, because such a clock stands
 * still between calls to advance and endFrame.
 */
#include "platform/services/wall_clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/host/game_host.hpp"

namespace tillmark {
namespace {

using std::chrono::hours, std::chrono::minutes, std::chrono::milliseconds, std::chrono::microseconds;
using std::chrono::sys_days, std::chrono::local_days, std::chrono::year, std::chrono::month, std::chrono::day;
using Seconds = std::chrono::seconds;

// Mid-June noon, far from any change of daylight-saving time.
const UtcTime kJune = UtcTime{sys_days{year{2024} / 6 / 15} + hours(12)};

LocalTime local(int y, unsigned m, unsigned d, long long h = 0, long long min = 0, long long s = 0) {
    return LocalTime{local_days{year{y} / month{m} / day{d}} + hours(h) + minutes(min) + Seconds(s)};
}

TEST(Ticks, CountHundredNanosecondsFromTheFirstDayOfYearOne) {
    // 1970-01-01 lies 719,162 days after the zero day, at 864,000,000,000 ticks a day, which gives
    // 621355968000000000. The last case is one tick short of the year 10000.
    struct Case {
        LocalTime at;
        std::int64_t ticks;
    } cases[] = {
        {local(1, 1, 1), 0},
        {local(1, 1, 1, 0, 0, 1), 10'000'000},
        {local(1970, 1, 1), 621355968000000000},
        {local(2024, 6, 15, 12, 30), 638540514000000000},
        {local(9999, 12, 31) + hours(24) - Ticks(1), kMaxTicks},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toTicks(c.at), c.ticks);
        EXPECT_EQ(fromTicks(c.ticks), c.at);
        EXPECT_EQ(parseTicks(std::to_string(c.ticks)), c.ticks);
    }
}

TEST(Ticks, OnlyADecimalCountInRangeParses) {
    // 3155378976000000000 is kMaxTicks + 1 and still has 19 digits, so only the range check
    // refuses it; the two 20-digit numbers fail on length.
    for (const char* bad : {"", "-1", "+5", " 5", "5 ", "12a", "0x10", "1.5", "3155378976000000000",
                            "99999999999999999999", "18446744073709551616"})
        EXPECT_EQ(parseTicks(bad), std::nullopt) << bad;
    EXPECT_EQ(parseTicks("0"), 0);
    EXPECT_EQ(parseTicks("000000000000000000042"), std::nullopt);  // longer than any count
}

TEST(WallClock, MovesOnlyWhenToldUtcAndLocalAlike) {
    WallClock clock(kJune);
    EXPECT_EQ(clock.utcNow(), kJune);
    EXPECT_EQ(clock.utcNow(), kJune);  // time does not pass by itself
    LocalTime localBefore = clock.localNow();
    EXPECT_EQ(clock.advance(4 * 3600 + 0.25), std::nullopt);
    EXPECT_EQ(clock.utcNow() - kJune, hours(4) + milliseconds(250));
    EXPECT_EQ(clock.localNow() - localBefore, hours(4) + milliseconds(250));
    EXPECT_EQ(clock.localNow(), toLocal(clock.utcNow()));
}

TEST(WallClock, RefusesMovesItCannotMake) {
    WallClock clock(kJune);
    // From 2024 about 2.5e11 seconds are left before the year 10000, so 1e12 is finite but too
    // far.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e12})
        EXPECT_TRUE(clock.advance(bad).has_value()) << bad;
    EXPECT_EQ(clock.utcNow(), kJune);
}

TEST(WallClock, FramesMoveItByTheirRealTime) {
    WallClock clock(kJune);
    clock.endFrame(1.5);
    clock.advance(60);
    clock.endFrame(2.5);
    // The second endFrame replaces the first: 60 + 2.5 = 62.5 s, where summing both would give 64.
    EXPECT_EQ(clock.utcNow() - kJune, Seconds(62) + milliseconds(500));
}

TEST(WallClock, FollowingTheComputerKeepsWhatWasAdded) {
    WallClock clock(kJune);
    clock.advance(3600);
    clock.followSystemClock();
    clock.endFrame(100);  // the computer's clock counts, not the frames
    // The system clock is read twice, so the difference is not exactly an hour. The frames' 100 s
    // would make it 61 min 40 s, outside the bounds.
    auto ahead = clock.utcNow() - WallClock::systemNow();
    EXPECT_GT(ahead, minutes(59));
    EXPECT_LT(ahead, minutes(61));
}

TEST(WallClock, TheRunsClockIsTheOneScriptsRead) {
    GameHost host({"", "", 0, {}});
    WallClock* clock = WallClock::of(host.engine());
    ASSERT_TRUE(clock);
    EXPECT_FALSE(clock->followsSystemClock());
    UtcTime start = clock->utcNow();
    for (int i = 0; i < 60; ++i) host.engine().frame(1.0 / 60);
    clock->advance(1800);
    // Exact equality holds because this clock does not move between the two reads.
    EXPECT_EQ(Clock::utcNow(), clock->utcNow());
    EXPECT_EQ(Clock::now(), clock->localNow());
    auto moved = clock->utcNow() - start;
    // 60 frames make 1 s, plus 1800. 1/60 has no exact binary form, so a microsecond, ten ticks,
    // is left for rounding.
    EXPECT_LE(std::chrono::abs(moved - Seconds(1801)), microseconds(1));
}

}  // namespace
}  // namespace tillmark
