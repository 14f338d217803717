#include "core/vehicles.hpp"

#include <array>

#include "platform/prefs/prefs.hpp"

namespace tillmark::vehicles {

namespace {

constexpr std::array<Ratings, 21> kRatings = {{
    {0.5f, 0.6f, 0.7f, 0.9f},  {0.6f, 0.7f, 0.8f, 0.8f}, {0.8f, 0.5f, 0.9f, 0.9f}, {0.9f, 0.3f, 0.9f, 0.6f},
    {0.6f, 1.0f, 0.8f, 0.9f},  {0.7f, 0.4f, 0.9f, 0.7f}, {0.9f, 0.8f, 0.7f, 0.9f}, {0.6f, 0.5f, 0.7f, 1.0f},
    {0.9f, 0.8f, 0.9f, 0.8f},  {1.0f, 0.8f, 0.8f, 1.0f}, {0.9f, 0.7f, 0.8f, 0.9f}, {0.9f, 0.8f, 0.7f, 0.6f},
    {0.7f, 0.6f, 0.9f, 0.8f},  {0.9f, 0.6f, 0.7f, 0.8f}, {0.8f, 0.5f, 0.6f, 0.7f}, {0.7f, 0.8f, 0.9f, 0.7f},
    {0.9f, 0.8f, 0.7f, 0.5f},  {0.8f, 0.6f, 0.9f, 0.7f}, {0.9f, 0.8f, 0.6f, 0.8f}, {0.88f, 0.7f, 0.6f, 0.5f},
    {1.0f, 0.9f, 0.9f, 0.99f},
}};

// Above slot 9 the prices alternate irregularly, as the garage has always had them.
constexpr std::array<int, kSlots> kPrices = {0,      20000,  40000,  60000,  80000,  100000, 120000,
                                            140000, 160000, 180000, 200000, 200000, 250000, 200000,
                                            250000, 200000, 250000, 250000, 200000, 250000};

constexpr Color kBlack{0.08f, 0.08f, 0.09f, 1}, kChrome{0.78f, 0.8f, 0.82f, 1}, kCream{0.93f, 0.88f, 0.74f, 1},
    kGraphite{0.22f, 0.23f, 0.25f, 1};

using S = SizeClass;
using B = Bonnet;
const std::array<Looks, kSlots> kLooks = {{
    {"Sparrow 35", S::Compact, false, 0.62f, 1.05f, B::Short, 0, kBlack},
    {"Meadow 50", S::Compact, true, 0.66f, 1.10f, B::Round, 1, kCream},
    {"Harvest 65", S::Standard, true, 0.72f, 1.30f, B::Long, 2, kBlack},
    {"Bluebell 70", S::Standard, false, 0.70f, 1.25f, B::Sloped, 3, kChrome},
    {"Ironhoof 80", S::Standard, true, 0.78f, 1.40f, B::Short, 4, kGraphite},
    {"Snowcap 85", S::Standard, true, 0.74f, 1.35f, B::Round, 5, kBlack},
    {"Coalback 90", S::Heavy, true, 0.90f, 1.55f, B::Long, 6, kChrome},
    {"Twin Furrow", S::Compact, false, 0.60f, 1.00f, B::Round, 7, kBlack},
    {"Canola 100", S::Standard, true, 0.80f, 1.45f, B::Sloped, 8, kGraphite},
    {"Riverrun 110", S::Heavy, true, 0.95f, 1.60f, B::Short, 9, kBlack},
    {"Stripe Runner", S::Standard, false, 0.76f, 1.30f, B::Long, 10, kChrome},
    {"Pinline 120", S::Heavy, true, 0.92f, 1.58f, B::Sloped, 11, kCream},
    {"Checkmate 130", S::Standard, true, 0.82f, 1.42f, B::Round, 12, kBlack},
    {"Thicket 140", S::Heavy, true, 1.00f, 1.65f, B::Long, 13, kGraphite},
    {"Dune 145", S::Compact, false, 0.66f, 1.12f, B::Sloped, 14, kCream},
    {"Firebrand 150", S::Standard, true, 0.84f, 1.48f, B::Short, 15, kChrome},
    {"Tigertail 160", S::Heavy, true, 0.98f, 1.62f, B::Sloped, 16, kBlack},
    {"Daisy 170", S::Compact, true, 0.64f, 1.08f, B::Long, 17, kBlack},
    {"Old Rust 180", S::Standard, false, 0.74f, 1.38f, B::Round, 18, kGraphite},
    {"Royal 200", S::Heavy, true, 1.02f, 1.70f, B::Long, 19, kChrome},
}};

}  // namespace

std::optional<Ratings> ratings(int index) {
    if (index < 0 || index >= static_cast<int>(kRatings.size())) return std::nullopt;
    return kRatings[static_cast<std::size_t>(index)];
}

std::optional<int> price(int slot) {
    if (slot < 1 || slot >= kSlots) return std::nullopt;
    return kPrices[static_cast<std::size_t>(slot)];
}

const Looks& looks(int slot) { return kLooks.at(static_cast<std::size_t>(slot)); }

const char* sizeName(SizeClass s) {
    switch (s) {
        case SizeClass::Compact: return "COMPACT";
        case SizeClass::Standard: return "STANDARD";
        case SizeClass::Heavy: return "HEAVY";
    }
    return "";
}

Handling handling(int slot) {
    const Ratings r = kRatings.at(static_cast<std::size_t>(slot));
    // The spread keeps every vehicle drivable: the weakest still climbs the
    // yard's ramps, the strongest is not twice as fast.
    return {250.0f + 300.0f * r.engine,    45.0f + 30.0f * r.engine,   100.0f + 300.0f * r.brakes,
            14000.0f + 12000.0f * r.landinggear, 1500.0f + 2000.0f * r.comfort, 0.2f + 0.2f * r.comfort};
}

std::string paintKey(int slot) { return "carpaint" + std::to_string(slot); }

int storedPaint(int slot) {
    const int factory = looks(slot).paint;
    const int p = Prefs::getInt(paintKey(slot), factory);
    return p >= 0 && p < kPaints ? p : factory;
}

void storePaint(int slot, int paint) {
    if (slot >= 0 && slot < kSlots && paint >= 0 && paint < kPaints) Prefs::setInt(paintKey(slot), paint);
}

}  // namespace tillmark::vehicles
