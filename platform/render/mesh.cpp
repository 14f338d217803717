/*
 * Builds meshes by name on demand and shares the results. Meshes::get checks the name and the
 * cache, then build() tries models, field meshes and plain shapes in that order, because each
 * takes its size differently: models are scaled from their own measure, field meshes get the size
 * while being built, and plain shapes are made about one unit wide and stretched at the end. A new
 * plain shape needs both a branch in build() and an entry in kNames.
 */
#include "platform/render/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "platform/render/field_meshes.hpp"
#include "platform/render/mesh_toolkit.hpp"
#include "platform/render/models.hpp"

namespace tillmark {

void MeshData::computeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = {};
        return;
    }
    // Starts from a real vertex, not from zero, so a mesh that lies away from the origin does not
    // get bounds stretched to reach it.
    boundsMin = boundsMax = vertices[0].position;
    for (const MeshVertex& v : vertices) {
        boundsMin = {std::min(boundsMin.x, v.position.x), std::min(boundsMin.y, v.position.y),
                     std::min(boundsMin.z, v.position.z)};
        boundsMax = {std::max(boundsMax.x, v.position.x), std::max(boundsMax.y, v.position.y),
                     std::max(boundsMax.z, v.position.z)};
    }
}

// Rounds up so that cells stay within 25 m: 60 m gives 2.4, so 3 cells of 20 m. The cap of 64 is
// reached at 1600 m, beyond which the cells grow; a size of 0 still gives one cell.
int gridCells(float metres) { return std::clamp(static_cast<int>(std::ceil(metres / 25.0f)), 1, 64); }

namespace {

constexpr int kRoundSegments = 20;

MeshData build(const std::string& name, Vec3 size) {
    MeshBuilder b;
    if (Models::known(name)) {
        Models::build(name, b);
        b.place(0, {{}, Quat{}, size});
        // The same model is built again at lower detail and placed with the same size, so the far
        // copy can stand in for the near one.
        MeshBuilder cheap;
        cheap.detail = 0.4f;
        Models::build(name, cheap);
        cheap.place(0, {{}, Quat{}, size});
        MeshData near = b.finish();
        near.far = std::make_shared<const MeshData>(cheap.finish());
        return near;
    }
    Vec3 one{1, 1, 1};
    if (buildFieldMesh(name, size, b)) return b.finish();
    if (name == "box") {
        b.box({}, one);
    } else if (name == "cylinder") {
        b.frustum(-0.5f, 0.5f, 0.5f, 0.5f, kRoundSegments, true);
    } else if (name == "cone") {
        b.frustum(-0.5f, 0.5f, 0.5f, 0.0f, kRoundSegments, true);
    } else if (name == "sphere") {
        b.sphere(8, 14);
    } else if (name == "plane") {
        // The cell counts come from the real size, before the final scaling. The flat axis is then
        // set to 1, so the caller's size.y has no effect.
        b.plane(gridCells(size.x), gridCells(size.z));
        size.y = 1;
    } else if (name == "quad") {
        b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
        size.z = 1;
    } else if (name == "wheel") {
        // Tyre and a hub standing out on both sides; axis x.
        b.frustum(-0.45f, 0.45f, 0.5f, 0.5f, 24, true);
        b.frustum(-0.5f, 0.5f, 0.22f, 0.22f, 12, true);
        // The frustums are built along y; the quarter turn about z lays tyre and hub along x
        // together.
        b.place(0, {{}, Quat::angleAxis(90, {0, 0, 1}), one});
    } else if (name == "arrow") {
        b.box({0, 0, -0.2f}, {0.35f, 1, 0.6f});
        // Remembers where the head's vertices begin, so that the placement below leaves the shaft
        // alone.
        std::size_t head = b.mesh.vertices.size();
        b.frustum(-0.2f, 0.2f, 0.5f, 0.0f, 4, true);
        // Applied from the right: 45 degrees squares the four-sided head with the shaft, then 90
        // degrees tips it from +y to +z. The shift puts it at z 0.1 to 0.5, starting where the
        // shaft ends.
        b.place(head, {{0, 0, 0.3f}, Quat::angleAxis(90, {1, 0, 0}) * Quat::angleAxis(45, {0, 1, 0}), one});
    } else if (name == "roof") {
        Vec3 a{-0.5f, -0.5f, -0.5f}, c{-0.5f, -0.5f, 0.5f}, r{-0.5f, 0.5f, 0};
        Vec3 a2{0.5f, -0.5f, -0.5f}, c2{0.5f, -0.5f, 0.5f}, r2{0.5f, 0.5f, 0};
        Vec3 nFront = Vec3{0, 1, -1}.normalized(), nBack = Vec3{0, 1, 1}.normalized();
        b.quad(a, a2, r2, r, nFront);
        b.quad(c2, c, r, r2, nBack);
        b.quad(a, c, c2, a2, {0, -1, 0});
        // The gable ends get vertices of their own, because the slopes use other normals at the
        // same corners.
        std::uint32_t l0 = b.vertex(a, {-1, 0, 0}, {0, 0}), l1 = b.vertex(c, {-1, 0, 0}, {1, 0}),
                      l2 = b.vertex(r, {-1, 0, 0}, {0.5f, 1});
        b.triangle(l0, l1, l2);
        std::uint32_t r0 = b.vertex(a2, {1, 0, 0}, {0, 0}), r1 = b.vertex(c2, {1, 0, 0}, {1, 0}),
                      r3 = b.vertex(r2, {1, 0, 0}, {0.5f, 1});
        b.triangle(r0, r1, r3);
    }
    // A zero or negative side is raised to 0.0001 m, so a plain shape neither collapses nor turns
    // inside out.
    b.place(0, {{}, Quat{}, {std::max(size.x, 1e-4f), std::max(size.y, 1e-4f), std::max(size.z, 1e-4f)}});
    return b.finish();
}

const char* const kNames[] = {"box", "cylinder", "cone", "sphere", "plane", "quad", "wheel", "arrow", "roof"};

}  // namespace

bool Meshes::known(const std::string& name) {
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames) || Models::known(name) ||
           isFieldMesh(name);
}

std::shared_ptr<const MeshData> Meshes::get(const std::string& name, Vec3 size, std::string& error) {
    static std::map<std::tuple<std::string, float, float, float>, std::shared_ptr<const MeshData>> cache;
    // Checked before the cache is touched, because indexing it below adds an entry.
    if (!known(name)) {
        error = "no mesh \"" + name + "\"";
        return nullptr;
    }
    // Sizes match exactly or not at all, so even a tiny difference builds another mesh, which
    // stays cached.
    auto key = std::make_tuple(name, size.x, size.y, size.z);
    auto& slot = cache[key];
    if (!slot) slot = std::make_shared<const MeshData>(build(name, size));
    return slot;
}

}  // namespace tillmark
