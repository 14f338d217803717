/*
 * Turns a slot number into everything the game knows about a garage vehicle, from constant tables
 * indexed by that number. Prices and ratings outside their range come back as none, while looks
 * and handling treat a wrong slot as a caller's error and throw. Model names are put together from
 * a slot's looks, and drive values are worked out from its ratings relative to those of slot 0.
 * The one thing that changes at run time is the chosen paint, which lives in the preferences and
 * falls back to the looks table.
 */
#include "core/vehicles.hpp"

#include <array>

#include "platform/prefs/prefs.hpp"

namespace tillmark::vehicles {

namespace {

// Each row is in the field order of Ratings: comfort, brakes, engine, landing gear. Swapping two
// columns would still compile and would change both the bars and the driving.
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

using S = SizeClass;
using B = Bonnet;
using T = BodyStyle;
// A row's position is its slot number, shared with the prices, the ratings and the stored paint
// keys, so moving a row gives its looks to another vehicle. A missing last row would still compile
// and leave an empty name and a null rims pointer, which wheelModel() appends to a string.
const std::array<Looks, kSlots> kLooks = {{
    {"Sparrow 35", S::Compact, T::Classic, 0.62f, 1.05f, B::Short, 0, "yellow"},
    {"Meadow 50", S::Compact, T::Utility, 0.66f, 1.10f, B::Round, 1, "white"},
    {"Harvest 65", S::Standard, T::Utility, 0.72f, 1.30f, B::Long, 2, "yellow"},
    {"Bluebell 70", S::Standard, T::Vintage, 0.70f, 1.25f, B::Sloped, 3, "white"},
    {"Ironhoof 80", S::Standard, T::Heavy, 0.78f, 1.40f, B::Short, 4, "grey"},
    {"Snowcap 85", S::Standard, T::Utility, 0.74f, 1.35f, B::Round, 5, "red"},
    {"Coalback 90", S::Heavy, T::Heavy, 0.90f, 1.55f, B::Long, 6, "red"},
    {"Twin Furrow", S::Compact, T::Compact, 0.60f, 1.00f, B::Round, 7, "paint"},
    {"Canola 100", S::Standard, T::Utility, 0.80f, 1.45f, B::Sloped, 8, "green"},
    {"Riverrun 110", S::Heavy, T::Heavy, 0.95f, 1.60f, B::Short, 9, "white"},
    {"Stripe Runner", S::Standard, T::Classic, 0.76f, 1.30f, B::Long, 10, "red"},
    {"Pinline 120", S::Heavy, T::Heavy, 0.92f, 1.58f, B::Sloped, 11, "paint"},
    {"Checkmate 130", S::Standard, T::Utility, 0.82f, 1.42f, B::Round, 12, "grey"},
    {"Thicket 140", S::Heavy, T::Heavy, 1.00f, 1.65f, B::Long, 13, "yellow"},
    {"Dune 145", S::Compact, T::Compact, 0.66f, 1.12f, B::Sloped, 14, "white"},
    {"Firebrand 150", S::Standard, T::Utility, 0.84f, 1.48f, B::Short, 15, "paint"},
    {"Tigertail 160", S::Heavy, T::Heavy, 0.98f, 1.62f, B::Sloped, 16, "grey"},
    {"Daisy 170", S::Compact, T::Utility, 0.64f, 1.08f, B::Long, 17, "green"},
    {"Old Rust 180", S::Standard, T::Vintage, 0.74f, 1.38f, B::Round, 18, "red"},
    {"Royal 200", S::Heavy, T::Heavy, 1.02f, 1.70f, B::Long, 19, "paint"},
}};

const char* styleName(BodyStyle s) {
    switch (s) {
        case BodyStyle::Classic: return "classic";
        case BodyStyle::Utility: return "utility";
        case BodyStyle::Compact: return "compact";
        case BodyStyle::Heavy: return "heavy";
        case BodyStyle::Vintage: return "vintage";
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets a compiler
    // warn when a new style has no name here.
    return "";
}

const char* bonnetName(Bonnet b) {
    switch (b) {
        case Bonnet::Short: return "short";
        case Bonnet::Long: return "long";
        case Bonnet::Sloped: return "sloped";
        case Bonnet::Round: return "round";
    }
    return "";
}

}  // namespace

std::optional<Ratings> ratings(int index) {
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || index >= static_cast<int>(kRatings.size())) return std::nullopt;
    return kRatings[static_cast<std::size_t>(index)];
}

std::optional<int> price(int slot) {
    // Slot 0 has a 0 in the table but gives none, so a caller can tell "not for sale" from a
    // price.
    if (slot < 1 || slot >= kSlots) return std::nullopt;
    return kPrices[static_cast<std::size_t>(slot)];
}

// at() throws std::out_of_range for a slot past the end. A negative slot becomes a huge index in
// the cast and throws too.
const Looks& looks(int slot) { return kLooks.at(static_cast<std::size_t>(slot)); }

const char* sizeName(SizeClass s) {
    switch (s) {
        case SizeClass::Compact: return "COMPACT";
        case SizeClass::Standard: return "STANDARD";
        case SizeClass::Heavy: return "HEAVY";
    }
    return "";
}

bool hasCab(BodyStyle s) { return s == BodyStyle::Utility || s == BodyStyle::Heavy; }

// Slot 0, a classic with a short bonnet, gives "tractor_body:classic:short". The parts must spell
// a name the model library knows.
std::string bodyModel(int slot) {
    const Looks& l = looks(slot);
    return std::string("tractor_body:") + styleName(l.style) + ":" + bonnetName(l.bonnet);
}

// The rear wheel of slot 0 is "tractor_wheel:rear:yellow". The word "paint" in place of a colour
// goes into the name unchanged.
std::string wheelModel(int slot, bool rear) {
    return std::string("tractor_wheel:") + (rear ? "rear:" : "front:") + looks(slot).rims;
}

// A value tuned for the free tractor, moved by how far a bar lies from the
// free tractor's own: by `below` a unit of bar under it, `above` one over it.
float fromFree(float tuned, float bar, float freeBar, float below, float above) {
    // A bar equal to the free one gives d = 0 and returns the tuned value exactly. For torque, an
    // engine bar of 0.8 against 0.7 gives 440 + 600 * 0.1 = 500, and one of 0.6 gives 440 - 200 *
    // 0.1 = 420. Both slopes have to be positive for a better bar to give a higher value.
    const float d = bar - freeBar;
    return tuned + (d < 0 ? below : above) * d;
}

// The values are listed in the field order of Handling. Slot 3 has comfort 0.9, brakes 0.3, engine
// 0.9 and landing gear 0.6, which gives torque 560, top speed 32.8, brake torque 75, spring 17000
// and damper 2800.
Handling handling(int slot) {
    const Ratings r = kRatings.at(static_cast<std::size_t>(slot));
    const Ratings free = kRatings[0];
    // The free tractor is near the least a farm vehicle needs, so a weaker
    // engine loses little (every slot still reaches 25 km/h and climbs the yard's
    // ramps with a full trolley) and a stronger one gains up to 35 km/h.
    return {fromFree(440, r.engine, free.engine, 200, 600), fromFree(24.8f, r.engine, free.engine, 3, 40),
            fromFree(150, r.brakes, free.brakes, 250, 250), fromFree(20000, r.landinggear, free.landinggear, 10000, 10000),
            fromFree(2000, r.comfort, free.comfort, 2000, 2000)};
}

std::string paintKey(int slot) { return "carpaint" + std::to_string(slot); }

// A stored number outside 0..19 is passed over in favour of the factory paint but is not
// rewritten: slot 5 holding -2 reads as 5, and the -2 stays in the store.
int storedPaint(int slot) {
    const int factory = looks(slot).paint;
    const int p = Prefs::getInt(paintKey(slot), factory);
    return p >= 0 && p < kPaints ? p : factory;
}

// A slot or paint out of range is ignored without a sign to the caller, and the paint stored
// before stays.
void storePaint(int slot, int paint) {
    if (slot >= 0 && slot < kSlots && paint >= 0 && paint < kPaints) Prefs::setInt(paintKey(slot), paint);
}

}  // namespace tillmark::vehicles
