#pragma once
// Meshes generated in code, so the game needs no model files. Each is built
// once per (name, size) and shared. Sizes are the mesh's extents in metres;
// every mesh is centred on its object's origin except where noted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.hpp"

namespace tillmark {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color{1, 1, 1, 1};  // times the material's colour and texture
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles; (b - a) x (c - a) points out of the surface
    Vec3 boundsMin{}, boundsMax{};
    // A model's cheap copy for the distance (fewer segments, no bevels); null
    // for the plain shapes, which are cheap already.
    std::shared_ptr<const MeshData> far;
    void computeBounds();
};

namespace Meshes {
// Known names: "box", "cylinder" (axis y), "cone" (axis y, tip up), "sphere",
// "plane" (x-z, facing up, size.y ignored; a grid of cells up to 25 m, so a
// bending shader has vertices to move; uv 0..1 across), "quad" (x-y, facing
// -z), and composites: "wheel" (a tyre with a hub, axis x), "arrow" (pointing
// +z), "roof" (a gable prism, ridge along x).
// Models (models.hpp) are named "family" or "family:variant[:option]"; they are
// built at their own size in metres and `size` scales them, (1, 1, 1) as made.
// Field meshes are built at their size in metres, standing on the ground (y
// from 0, scaled by size.y): "furrows" (ploughed ridges half a metre apart
// along z) and "growth" (wild tufts).
// Null with `error` for an unknown name.
std::shared_ptr<const MeshData> get(const std::string& name, Vec3 size, std::string& error);
bool known(const std::string& name);
}  // namespace Meshes

}  // namespace tillmark
