#pragma once
// What the model files share: the palette of fixed colours, a few compound
// parts, and the catalogue entry each family of models gives.
#include <functional>
#include <string>
#include <vector>

#include "platform/render/mesh_toolkit.hpp"

namespace tillmark::ModelKit {

// Alpha 1 takes the material (the paint); alpha 0 keeps the colour.
inline constexpr Color kPaint{1, 1, 1, 1};
inline constexpr Color kPaintShade{0.62f, 0.62f, 0.62f, 1};
inline constexpr Color kTyre{0.075f, 0.075f, 0.08f, 0};
inline constexpr Color kRubberWorn{0.16f, 0.15f, 0.14f, 0};
inline constexpr Color kSteel{0.28f, 0.29f, 0.31f, 0};
inline constexpr Color kDarkSteel{0.14f, 0.14f, 0.15f, 0};
inline constexpr Color kChrome{0.78f, 0.79f, 0.8f, 0};
inline constexpr Color kGlass{0.2f, 0.3f, 0.36f, 0};
inline constexpr Color kGlassSky{0.45f, 0.58f, 0.66f, 0};
inline constexpr Color kLens{1.0f, 0.96f, 0.82f, 0};
inline constexpr Color kTailLens{0.85f, 0.08f, 0.05f, 0};
inline constexpr Color kAmber{1.0f, 0.6f, 0.1f, 0};
inline constexpr Color kSeat{0.1f, 0.1f, 0.1f, 0};
inline constexpr Color kWhite{0.92f, 0.92f, 0.9f, 0};
inline constexpr Color kWood{0.55f, 0.38f, 0.22f, 0};
inline constexpr Color kWoodDark{0.36f, 0.24f, 0.14f, 0};
inline constexpr Color kRoofTin{0.42f, 0.44f, 0.46f, 0};
inline constexpr Color kConcrete{0.66f, 0.65f, 0.62f, 0};

// Rim colours a wheel may be asked for by name; "paint" takes the material.
bool rimColour(const std::string& name, Color& out);
const std::vector<std::string>& rimColourNames();

// A round bar from a to c.
void bar(MeshBuilder& b, Vec3 a, Vec3 c, float radius, int segments = 6);
// A lathe profile turned about the axis through `centre` along +x (wheels) or
// +z (rotors, lamps): the profile's y runs along that axis.
void latheAlongX(MeshBuilder& b, const std::vector<Vec2>& profile, int segments, Vec3 centre);
void latheAlongZ(MeshBuilder& b, const std::vector<Vec2>& profile, int segments, Vec3 centre);
// A cross-section (points (x, y)) made solid along z from z0 to z1, flat at both ends.
void extrudeZ(MeshBuilder& b, const std::vector<Vec2>& section, float z0, float z1);
// A rounded rectangle of w x h centred on (cx, cy), corners cut in `steps`.
std::vector<Vec2> roundedRect(float cx, float cy, float w, float h, float radius, int steps = 3);
// An arc band about (cz, cy) in the z-y plane from angle a0 to a1 (degrees from
// +z towards +y), radii r0 to r1: a mudguard's side profile.
std::vector<Vec2> arcBand(float cz, float cy, float r0, float r1, float a0, float a1, int steps);
// A closed ring of a round bar about `centre` in the plane square to `axis`.
void hoop(MeshBuilder& b, Vec3 centre, Vec3 axis, float radius, float bar, int steps = 16);
// A tractor-style wheel centred on the origin, axle along x: a tyre with
// chevron lugs (or grooves), a rim dish with a hub and holes; `segments`
// round the tyre (fewer for small wheels seen from afar).
void wheel(MeshBuilder& b, float diameter, float width, bool lugged, Color rim, int segments = 28);
// A round lamp facing +z (or -z with `back`) at `at`.
void lamp(MeshBuilder& b, Vec3 at, float radius, Color lens, bool back = false);

struct Family {
    std::string name;
    // The variants (each may carry ":option" parts); empty for a family of one.
    std::vector<std::string> variants;
    std::function<void(MeshBuilder&, const std::string& variant)> build;
};

// A family of one model made by `make`, its paint texture laid over it.
Family single(const std::string& name, void (*make)(MeshBuilder&));

std::vector<Family> vehicleFamilies();
std::vector<Family> toolFamilies();
std::vector<Family> farmFamilies();

}  // namespace tillmark::ModelKit
