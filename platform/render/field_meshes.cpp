// The meshes of a field's ground: ploughed furrows and the low-poly tufts of
// wild growth (the far copy of a weedy cell). Unlike the unit shapes they are
// built at their size in metres, since their rows keep their spacing whatever
// the size: x and z span the size around the origin, y rises from the ground
// (0) and is scaled by size.y (1 for the natural height). A pseudo-random
// jitter that depends only on a tuft's place keeps every copy alike. The
// crops themselves are models (crop_cell, in farm_models.cpp).
#include <cmath>
#include <string>

#include "platform/render/field_meshes.hpp"

namespace tillmark {

namespace {


float jitter(int i, int j, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u ^
                      static_cast<std::uint32_t>(salt) * 83492791u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

int countIn(float metres, float spacing) { return std::max(1, static_cast<int>(std::lround(metres / spacing))); }

// Places on a grid of `cols` x `rows` over the size, with each place's indices.
template <class F>
void grid(Vec3 size, int cols, int rows, F&& at) {
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            float x = -size.x / 2 + size.x * (static_cast<float>(i) + 0.5f) / static_cast<float>(cols);
            float z = -size.z / 2 + size.z * (static_cast<float>(j) + 0.5f) / static_cast<float>(rows);
            at(x, z, i, j);
        }
}

// A round solid (a few sides: a tuft, a stalk, a bush) standing at (x, z).
void solid(MeshBuilder& b, float x, float z, float y0, float y1, float r0, float r1, int sides, float turn = 0) {
    std::size_t from = b.mesh.vertices.size();
    b.frustum(y0, y1, r0, r1, sides, false);
    b.place(from, {{x, 0, z}, Quat::angleAxis(turn, {0, 1, 0}), {1, 1, 1}});
}

// Ridges along z, one every half metre across x: the ploughed soil.
void furrows(MeshBuilder& b, Vec3 size) {
    const int ridges = countIn(size.x, kFurrowSpacing);
    const int segments = gridCells(size.z);
    const float w = size.x / static_cast<float>(ridges), h = kFurrowHeight * size.y;
    const Vec3 left = Vec3{-h, w / 2, 0}.normalized(), right = Vec3{h, w / 2, 0}.normalized();
    for (int k = 0; k < ridges; ++k) {
        float x0 = -size.x / 2 + w * static_cast<float>(k), xm = x0 + w / 2, x1 = x0 + w;
        for (int s = 0; s < segments; ++s) {
            float z0 = -size.z / 2 + size.z * static_cast<float>(s) / static_cast<float>(segments);
            float z1 = -size.z / 2 + size.z * static_cast<float>(s + 1) / static_cast<float>(segments);
            b.quad({x0, 0, z0}, {xm, h, z0}, {xm, h, z1}, {x0, 0, z1}, left);
            b.quad({xm, h, z0}, {x1, 0, z0}, {x1, 0, z1}, {xm, h, z1}, right);
        }
    }
}

// Wild growth to be cleared: tufts of uneven height.
void growth(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, 0.8f), countIn(size.z, 0.8f), [&](float x, float z, int i, int j) {
        float dx = (jitter(i, j, 1) - 0.5f) * 0.5f, dz = (jitter(i, j, 2) - 0.5f) * 0.5f;
        float h = (0.45f + 0.45f * jitter(i, j, 3)) * size.y;
        solid(b, x + dx, z + dz, 0, h, 0.22f + 0.12f * jitter(i, j, 4), 0, 4, 90 * jitter(i, j, 5));
    });
}

struct FieldMesh {
    const char* name;
    void (*build)(MeshBuilder&, Vec3);
};

const FieldMesh kFieldMeshes[] = {
    {"furrows", furrows},
    {"growth", growth},
};

}  // namespace

bool isFieldMesh(const std::string& name) {
    for (const FieldMesh& m : kFieldMeshes)
        if (name == m.name) return true;
    return false;
}

bool buildFieldMesh(const std::string& name, Vec3 size, MeshBuilder& b) {
    for (const FieldMesh& m : kFieldMeshes)
        if (name == m.name) {
            m.build(b, size);
            return true;
        }
    return false;
}

}  // namespace tillmark
