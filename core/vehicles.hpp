#pragma once
// The twenty garage vehicles in one table: what each costs, how it looks, how
// the garage rates it and how it drives. The showroom, the rating bars and the
// level's vehicles all read it here, so a vehicle drives the way its bars say.
#include <optional>
#include <string>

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
// The body of the model: a glass cab (utility, heavy), an open seat under a
// roll bar (classic, vintage) or under a canopy (compact).
enum class BodyStyle { Classic, Utility, Compact, Heavy, Vintage };

struct Looks {
    std::string name;
    SizeClass size;
    BodyStyle style;
    float frontWheel;  // diameters in metres, in the showroom
    float rearWheel;
    Bonnet bonnet;
    int paint;         // the paint it leaves the factory in, 0..19
    const char* rims;  // the wheels' colour: "paint" or a colour the wheel models know
};
// Precondition: 0 <= slot < kSlots.
const Looks& looks(int slot);
const char* sizeName(SizeClass s);
bool hasCab(BodyStyle s);
// The models that make the slot's vehicle: "tractor_body:STYLE:BONNET" and
// "tractor_wheel:rear|front:RIMS".
std::string bodyModel(int slot);
std::string wheelModel(int slot, bool rear);

// Drive values, from the slot's bars: engine gives torque and top speed,
// brakes the brake torque, landing gear the springs and comfort the dampers. The free
// vehicle (slot 0) drives exactly as the level's tractors were tuned; the
// others differ from it by how far their bars differ from its own.
struct Handling {
    float motorTorque;
    float topSpeed;
    float brakeTorque;
    float spring;
    float damper;
};
// Precondition: 0 <= slot < kSlots.
Handling handling(int slot);

// The chosen paint of each slot lives across runs under "carpaint<slot>";
// a slot never painted wears its factory paint.
std::string paintKey(int slot);
int storedPaint(int slot);
void storePaint(int slot, int paint);

}  // namespace tillmark::vehicles
