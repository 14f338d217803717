#pragma once
// The game's models, made in code. A model is named "family" or
// "family:variant[:option]" (for example "tractor_body:utility",
// "tractor_wheel:rear:yellow", "crop_patch:wheat:ripe"); it is built at its
// own size in metres, standing on y = 0 and facing +z, except wheels and
// rotors, which are centred on their axle (x for wheels, z for rotors).
//
// Vertex colours say which parts take the material: parts whose colour has
// alpha 1 show the material's colour and texture (the paint), parts with alpha
// 0 keep their own colour (tyres, steel, glass, lamps).
#include <string>
#include <vector>

#include "platform/render/mesh_toolkit.hpp"

namespace tillmark::Models {

bool known(const std::string& name);
// Precondition: known(name).
void build(const std::string& name, MeshBuilder& into);
// Every model name the game knows, each variant and option spelled out.
std::vector<std::string> names();

// Where what goes with a tractor body stands, in the model's own metres: the
// wheel models' centres on the left (the right ones mirror them) for wheels of
// the models' own size, the decals on the bonnet (its top, its half width, the
// middle of its sides' height and the flat stretch of its sides from z0 to z1)
// and a beacon on the roof, or on the roll bar of an open seat.
struct TractorBodyPlaces {
    Vec3 rearWheel, frontWheel;
    float rearAcross, frontAcross;  // the "rear" and "front" wheel models' diameters
    float bonnetTop, bonnetHalfWidth, bonnetSideY, bonnetZ0, bonnetZ1;
    Vec3 roof;
};
// False for a name that is no tractor body.
bool tractorBodyPlaces(const std::string& model, TractorBodyPlaces& out);

}  // namespace tillmark::Models
