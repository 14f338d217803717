#pragma once
// The twenty garage vehicles in one table: what each costs, how it looks, how
// the garage rates it and how it drives. The showroom, the rating bars and the
// level's vehicles all read it here, so a vehicle drives the way its bars say.
#include <optional>
#include <string>

#include "platform/engine/math.hpp"

namespace tillmark::vehicles {

inline constexpr int kSlots = 20;
inline constexpr int kPaints = 20;
inline constexpr int kDecals = 10;

// The four bars of the garage, 0..1. Row 20 rates no garage slot but is kept
// with the others: the bars read any index 0..20.
struct Ratings {
    float comfort, brakes, engine, landinggear;
};
std::optional<Ratings> ratings(int index);

// Cash price of a locked slot; none for the free slot 0 and outside 0..19.
std::optional<int> price(int slot);

enum class SizeClass { Compact, Standard, Heavy };
enum class Bonnet { Short, Long, Sloped, Round };

struct Looks {
    std::string name;
    SizeClass size;
    bool cab;            // closed cab, or an open seat under a roll bar
    float frontWheel;    // diameters in metres
    float rearWheel;
    Bonnet bonnet;
    int paint;           // the paint it leaves the factory in, 0..19
    Color trim;          // grille, roof and roll bar
};
// Precondition: 0 <= slot < kSlots.
const Looks& looks(int slot);
const char* sizeName(SizeClass s);

// Drive values, from the slot's bars: engine gives torque and top speed,
// brakes the brake torque, comfort and landing gear the suspension.
struct Handling {
    float motorTorque;
    float topSpeed;
    float brakeTorque;
    float spring;
    float damper;
    float suspensionDistance;
};
// Precondition: 0 <= slot < kSlots.
Handling handling(int slot);

// The chosen paint of each slot lives across runs under "carpaint<slot>";
// a slot never painted wears its factory paint.
std::string paintKey(int slot);
int storedPaint(int slot);
void storePaint(int slot, int paint);

}  // namespace tillmark::vehicles
