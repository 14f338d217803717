// The meshes of fields and crops. Unlike the unit shapes they are built at
// their size in metres, since their rows keep their spacing whatever the size:
// x and z span the size around the origin, y rises from the ground (0) and is
// scaled by size.y (1 for the natural height). Plants stand in rows along z, on
// the ridges of the furrows, half a metre apart; a pseudo-random jitter that
// depends only on the plant's place keeps every copy alike.
#include <cmath>
#include <string>

#include "platform/render/field_meshes.hpp"

namespace tillmark {

namespace {

constexpr float kRidgeSpacing = 0.5f;
constexpr float kRidgeHeight = 0.16f;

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

// A box turned by `turn` (pitch, yaw, roll in degrees) about its centre.
void block(MeshBuilder& b, Vec3 centre, Vec3 size, Vec3 turn) {
    std::size_t from = b.mesh.vertices.size();
    b.box({}, size);
    b.place(from, {centre, Quat::euler(turn), {1, 1, 1}});
}

// Ridges along z, one every half metre across x: the ploughed soil.
void furrows(MeshBuilder& b, Vec3 size) {
    const int ridges = countIn(size.x, kRidgeSpacing);
    const int segments = gridCells(size.z);
    const float w = size.x / static_cast<float>(ridges), h = kRidgeHeight * size.y;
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

// Shoots on the ridges of the furrows.
void seedlings(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, kRidgeSpacing), countIn(size.z, 0.6f), [&](float x, float z, int i, int j) {
        float y = kRidgeHeight * size.y;
        solid(b, x, z + (jitter(i, j, 1) - 0.5f) * 0.2f, y, y + 0.32f * size.y, 0.14f, 0, 3, 120 * jitter(i, j, 2));
    });
}

// Young plants in leaf on the ridges.
void plants(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, kRidgeSpacing), countIn(size.z, 0.75f), [&](float x, float z, int i, int j) {
        float y = kRidgeHeight * size.y, mid = y + 0.26f * size.y, top = y + 0.5f * size.y;
        float turn = 90 * jitter(i, j, 1);
        solid(b, x, z, y, mid, 0.05f, 0.22f, 4, turn);
        solid(b, x, z, mid, top, 0.22f, 0, 4, turn);
    });
}

// Cereal clumps (wheat, rice): stalks to `top`, the ears from `earFrom` up,
// reaching out to `earRadius`.
void cerealStalks(MeshBuilder& b, Vec3 size, float top, float radius) {
    grid(size, countIn(size.x, 0.75f), countIn(size.z, 0.6f), [&](float x, float z, int i, int j) {
        float h = top * (0.9f + 0.2f * jitter(i, j, 1)) * size.y;
        solid(b, x, z, 0, h, radius * 0.8f, radius, 4, 90 * jitter(i, j, 2));
    });
}

void cerealEars(MeshBuilder& b, Vec3 size, float top, float earFrom, float earRadius) {
    grid(size, countIn(size.x, 0.75f), countIn(size.z, 0.6f), [&](float x, float z, int i, int j) {
        float k = (0.9f + 0.2f * jitter(i, j, 1)) * size.y;
        solid(b, x, z, earFrom * k, top * k + 0.08f * size.y, earRadius, earRadius * 0.7f, 4, 90 * jitter(i, j, 2));
    });
}

// Cotton: round bushes; the bolls are white tufts on them.
void cottonBushes(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, 1.0f), countIn(size.z, 0.75f), [&](float x, float z, int i, int j) {
        float turn = 72 * jitter(i, j, 1);
        solid(b, x, z, 0, 0.5f * size.y, 0.1f, 0.42f, 5, turn);
        solid(b, x, z, 0.5f * size.y, 0.95f * size.y, 0.42f, 0.08f, 5, turn);
    });
}

void cottonBolls(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, 1.0f), countIn(size.z, 0.75f), [&](float x, float z, int i, int j) {
        for (int k = 0; k < 3; ++k) {
            float a = (120.0f * static_cast<float>(k) + 60 * jitter(i, j, k)) * kDeg2Rad;
            Vec3 at{x + 0.3f * std::cos(a), (0.55f + 0.3f * jitter(i, j, k + 3)) * size.y, z + 0.3f * std::sin(a)};
            block(b, at, {0.17f, 0.15f, 0.17f}, {0, 45, 0});
        }
    });
}

// Soyabean: low bushes, the pods a band of brown round them.
void soyBushes(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, 0.75f), countIn(size.z, 0.6f), [&](float x, float z, int i, int j) {
        float turn = 72 * jitter(i, j, 1);
        solid(b, x, z, 0, 0.3f * size.y, 0.12f, 0.3f, 5, turn);
        solid(b, x, z, 0.3f * size.y, 0.58f * size.y, 0.3f, 0.04f, 5, turn);
    });
}

void soyPods(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, 0.75f), countIn(size.z, 0.6f), [&](float x, float z, int i, int j) {
        solid(b, x, z, 0.18f * size.y, 0.36f * size.y, 0.28f, 0.33f, 5, 72 * jitter(i, j, 1) + 36);
    });
}

// Sunflower: tall stalks with two leaves; the heads are discs turned to the south.
void sunflowerStalks(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, 1.0f), countIn(size.z, 1.0f), [&](float x, float z, int i, int j) {
        float h = (1.55f + 0.2f * jitter(i, j, 1)) * size.y;
        solid(b, x, z, 0, h, 0.05f, 0.04f, 4);
        block(b, {x + 0.22f, 0.75f * h, z}, {0.45f, 0.03f, 0.22f}, {0, 0, 20});
        block(b, {x - 0.22f, 0.55f * h, z}, {0.45f, 0.03f, 0.22f}, {0, 0, -20});
    });
}

void sunflowerHeads(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, 1.0f), countIn(size.z, 1.0f), [&](float x, float z, int i, int j) {
        float h = (1.55f + 0.2f * jitter(i, j, 1)) * size.y;
        std::size_t from = b.mesh.vertices.size();
        b.frustum(-0.04f, 0.04f, 0.3f, 0.3f, 8, true);
        b.place(from, {{x, h + 0.12f, z - 0.08f}, Quat::angleAxis(-70, {1, 0, 0}), {1, 1, 1}});
    });
}

// Corn: tall stalks with long leaves; the cobs and the tassels on top.
void cornStalks(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, 1.0f), countIn(size.z, 0.75f), [&](float x, float z, int i, int j) {
        float h = (2.0f + 0.25f * jitter(i, j, 1)) * size.y;
        solid(b, x, z, 0, h, 0.06f, 0.03f, 4);
        for (int k = 0; k < 3; ++k) {
            float yaw = 120.0f * static_cast<float>(k) + 50 * jitter(i, j, k + 2);
            float a = yaw * kDeg2Rad, y = (0.35f + 0.2f * static_cast<float>(k)) * h;
            block(b, {x + 0.35f * std::sin(a), y, z + 0.35f * std::cos(a)}, {0.12f, 0.02f, 0.8f}, {-25, yaw, 0});
        }
    });
}

void cornCobs(MeshBuilder& b, Vec3 size) {
    grid(size, countIn(size.x, 1.0f), countIn(size.z, 0.75f), [&](float x, float z, int i, int j) {
        float h = (2.0f + 0.25f * jitter(i, j, 1)) * size.y;
        block(b, {x + 0.08f, 0.55f * h, z}, {0.1f, 0.3f, 0.1f}, {0, 0, -20});
        solid(b, x, z, h, h + 0.35f * size.y, 0.12f, 0, 4);
    });
}

struct FieldMesh {
    const char* name;
    void (*build)(MeshBuilder&, Vec3);
};

const FieldMesh kFieldMeshes[] = {
    {"furrows", furrows},
    {"growth", growth},
    {"seedlings", seedlings},
    {"plants", plants},
    {"wheat", [](MeshBuilder& b, Vec3 s) { cerealStalks(b, s, 0.85f, 0.38f); }},
    {"wheat_ears", [](MeshBuilder& b, Vec3 s) { cerealEars(b, s, 0.85f, 0.72f, 0.4f); }},
    {"rice", [](MeshBuilder& b, Vec3 s) { cerealStalks(b, s, 0.75f, 0.26f); }},
    {"rice_ears", [](MeshBuilder& b, Vec3 s) { cerealEars(b, s, 0.75f, 0.6f, 0.36f); }},
    {"cotton", cottonBushes},
    {"cotton_bolls", cottonBolls},
    {"soyabean", soyBushes},
    {"soyabean_pods", soyPods},
    {"sunflower", sunflowerStalks},
    {"sunflower_heads", sunflowerHeads},
    {"corn", cornStalks},
    {"corn_cobs", cornCobs},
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
