#pragma once
// The wall clock the game reads, in UTC and in local time: one per run, an
// engine module that the frames move on. A run's clock starts at the
// computer's time and then moves only with the frames' real time and with
// advance, so headless runs and tests move time without waiting for it. The
// playable game follows the computer's clock instead, so time spent in the
// background counts.
//
// Local times are saved as tick counts: 100-nanosecond units since
// 0001-01-01 00:00, local clock, no time-zone mark.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/engine.hpp"

namespace tillmark {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using UtcTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;
using LocalTime = std::chrono::local_time<Ticks>;

// The local time of a UTC instant, with the computer's time zone and its
// daylight-saving rule at that instant.
LocalTime toLocal(UtcTime utc);

class WallClock : public EngineModule {
public:
    static UtcTime systemNow();
    explicit WallClock(UtcTime start = systemNow());

    // The clock of the engine's run, or null when the run has none.
    static WallClock* of(const Engine& engine);

    UtcTime utcNow() const;
    LocalTime localNow() const { return toLocal(utcNow()); }
    // Moves the clock on, UTC and local alike. Seconds are finite, 0 or more,
    // and keep the clock before the year 10000; otherwise the clock stays and
    // the text says why.
    std::optional<std::string> advance(double seconds);
    // The clock reads `now` at this moment and runs on from there with the
    // frames (a replay starts where its recording did).
    void setNow(UtcTime now);
    // From now on the clock runs with the computer's, keeping what advance added.
    void followSystemClock();
    bool followsSystemClock() const { return followSystem_; }

    void endFrame(double realTime) override;

private:
    UtcTime start_;
    Ticks framesTime_{0};  // the frames' real time since the run began
    Ticks advanced_{0};    // what advance added
    bool followSystem_ = false;
};

// Tick counts run from 0 (0001-01-01 00:00) to 3155378975999999999 (the last
// tick of 9999-12-31).
constexpr std::int64_t kMaxTicks = 3155378975999999999;
std::int64_t toTicks(LocalTime t);
LocalTime fromTicks(std::int64_t ticks);
// A decimal tick count in that range, digits only; nothing otherwise.
std::optional<std::int64_t> parseTicks(std::string_view text);

// The run's clock as scripts read it; without one in the run, the computer's.
namespace Clock {
UtcTime utcNow();
LocalTime now();
}  // namespace Clock

}  // namespace tillmark
