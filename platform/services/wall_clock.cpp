/*
 * Computes a run's time as a start instant plus the frames' real time plus whatever advance added;
 * when following the computer, the system clock replaces the first two. Reads derive the time from
 * these parts, so nothing ticks between frames. Clock finds the current run's module and falls
 * back to the system clock.
 */
#include "platform/services/wall_clock.hpp"

#include <charconv>
#include <cmath>
#include <ctime>

#include "platform/engine/modules.hpp"

namespace tillmark {

namespace {

constexpr LocalTime kTickZero{std::chrono::local_days{std::chrono::year{1} / 1 / 1}};
constexpr double kTicksPerSecond = 1e7;

// Ticks since 0001-01-01 of a UTC instant, for the range check.
std::int64_t utcTicks(UtcTime t) { return t.time_since_epoch().count() - kTickZero.time_since_epoch().count(); }

// Rounds to the nearest tick: 1/60 s becomes 166,667.
Ticks ticksOf(double seconds) { return Ticks(std::llround(seconds * kTicksPerSecond)); }

}  // namespace

UtcTime WallClock::systemNow() { return std::chrono::floor<Ticks>(std::chrono::system_clock::now()); }

WallClock::WallClock(UtcTime start) : start_(start) {}

WallClock* WallClock::of(const Engine& engine) {
    for (EngineModule* m : engine.modules())
        if (auto* clock = dynamic_cast<WallClock*>(m)) return clock;
    return nullptr;
}

UtcTime WallClock::utcNow() const { return (followSystem_ ? systemNow() : start_ + framesTime_) + advanced_; }

std::optional<std::string> WallClock::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "the clock moves on by a finite number of seconds, 0 or more";
    // Measured before any conversion to ticks: 1e12 seconds would be 1e19 ticks, more than an
    // int64 holds.
    double room = static_cast<double>(kMaxTicks - utcTicks(utcNow())) / kTicksPerSecond;
    if (seconds > room) return "that would take the clock past the year 9999";
    advanced_ += ticksOf(seconds);
    return std::nullopt;
}

void WallClock::followSystemClock() { followSystem_ = true; }

void WallClock::setNow(UtcTime now) {
    followSystem_ = false;
    // Takes off both amounts that utcNow adds back: with 10 s of frames and 60 s advanced, start_
    // lies 70 s before now.
    start_ = now - framesTime_ - advanced_;
}

void WallClock::endFrame(double realTime) {
    // realTime is the run's total, not one frame's share, so it replaces the old value.
    if (!followSystem_ && std::isfinite(realTime) && realTime >= 0) framesTime_ = ticksOf(realTime);
}

LocalTime toLocal(UtcTime utc) {
    // floor rounds instants before 1970 down to their second, where a plain cast would round
    // towards zero.
    std::time_t seconds = static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(utc).time_since_epoch().count());
    std::tm parts{};
    long offset = localtime_r(&seconds, &parts) ? parts.tm_gmtoff : 0;
    return LocalTime{utc.time_since_epoch() + std::chrono::seconds(offset)};
}

std::int64_t toTicks(LocalTime t) { return (t - kTickZero).count(); }

LocalTime fromTicks(std::int64_t ticks) { return kTickZero + Ticks(ticks); }

std::optional<std::int64_t> parseTicks(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    // from_chars would accept a minus sign, so digits are checked first. Nineteen digits can still
    // overflow, which ec reports.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v > kMaxTicks) return std::nullopt;
    return v;
}

UtcTime Clock::utcNow() {
    if (Engine::exists())
        if (const WallClock* clock = WallClock::of(Engine::current())) return clock->utcNow();
    return WallClock::systemNow();
}

LocalTime Clock::now() { return toLocal(utcNow()); }

// The clock joins every run first, so nothing reads it before it exists.
[[maybe_unused]] const bool registered =
    registerModule(0, [](Engine&, const RunOptions&) -> std::unique_ptr<EngineModule> { return std::make_unique<WallClock>(); });

}  // namespace tillmark
