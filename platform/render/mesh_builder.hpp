#pragma once
// The builder behind the meshes made in code (mesh.cpp, field_meshes.cpp):
// vertices, triangles that keep their outward winding, and a few solids.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/render/mesh.hpp"

namespace tillmark {

constexpr int kRoundSegments = 20;

// The unit shapes are built at unit size around the origin, then stretched.
class MeshBuilder {
public:
    MeshData mesh;

    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh.vertices.push_back({p, n, uv});
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }
    // Keeps the outward winding whatever order the caller listed the corners in.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& v = mesh.vertices;
        Vec3 n = Vec3::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        Vec3 want = v[a].normal + v[b].normal + v[c].normal;
        if (Vec3::dot(n, want) < 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    // Corners in order around the quad.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
        std::uint32_t i0 = vertex(a, n, {0, 0}), i1 = vertex(b, n, {1, 0}), i2 = vertex(c, n, {1, 1}),
                      i3 = vertex(d, n, {0, 1});
        triangle(i0, i1, i2);
        triangle(i0, i2, i3);
    }

    // Unit box centred at `c` with extents `s`.
    void box(Vec3 c, Vec3 s) {
        Vec3 h = s * 0.5f;
        auto p = [&](float x, float y, float z) { return Vec3{c.x + x * h.x, c.y + y * h.y, c.z + z * h.z}; };
        quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), {1, 0, 0});
        quad(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), {-1, 0, 0});
        quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), {0, 1, 0});
        quad(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), {0, -1, 0});
        quad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), {0, 0, 1});
        quad(p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), {0, 0, -1});
    }

    // Round solid along y from y0 to y1, radius r0 at the bottom and r1 at the top.
    void frustum(float y0, float y1, float r0, float r1, int segments, bool caps) {
        float slope = (r0 - r1) / (y1 - y0);
        for (int i = 0; i < segments; ++i) {
            float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
            Vec3 n0 = Vec3{d0.x, slope, d0.z}.normalized(), n1 = Vec3{d1.x, slope, d1.z}.normalized();
            float u0 = static_cast<float>(i) / static_cast<float>(segments);
            float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
            std::uint32_t b0 = vertex({d0.x * r0, y0, d0.z * r0}, n0, {u0, 0});
            std::uint32_t b1 = vertex({d1.x * r0, y0, d1.z * r0}, n1, {u1, 0});
            std::uint32_t t0 = vertex({d0.x * r1, y1, d0.z * r1}, n0, {u0, 1});
            std::uint32_t t1 = vertex({d1.x * r1, y1, d1.z * r1}, n1, {u1, 1});
            triangle(b0, b1, t1);
            if (r1 > 0) triangle(b0, t1, t0);
            if (caps) {
                std::uint32_t cb = vertex({0, y0, 0}, {0, -1, 0}, {0.5f, 0.5f});
                std::uint32_t e0 = vertex({d0.x * r0, y0, d0.z * r0}, {0, -1, 0}, {0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f});
                std::uint32_t e1 = vertex({d1.x * r0, y0, d1.z * r0}, {0, -1, 0}, {0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f});
                triangle(cb, e0, e1);
                if (r1 > 0) {
                    std::uint32_t ct = vertex({0, y1, 0}, {0, 1, 0}, {0.5f, 0.5f});
                    std::uint32_t f0 = vertex({d0.x * r1, y1, d0.z * r1}, {0, 1, 0}, {0.5f + d0.x * 0.5f, 0.5f + d0.z * 0.5f});
                    std::uint32_t f1 = vertex({d1.x * r1, y1, d1.z * r1}, {0, 1, 0}, {0.5f + d1.x * 0.5f, 0.5f + d1.z * 0.5f});
                    triangle(ct, f0, f1);
                }
            }
        }
    }

    void sphere(int rings, int segments) {
        std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int r = 0; r <= rings; ++r) {
            float v = static_cast<float>(r) / static_cast<float>(rings);
            float phi = v * kPi;
            for (int s = 0; s <= segments; ++s) {
                float u = static_cast<float>(s) / static_cast<float>(segments);
                float th = u * 2 * kPi;
                Vec3 n{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
                vertex(n * 0.5f, n, {u, v});
            }
        }
        auto at = [&](int r, int s) { return first + static_cast<std::uint32_t>(r * (segments + 1) + s); };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                if (r > 0) triangle(at(r, s), at(r, s + 1), at(r + 1, s + 1));
                if (r < rings - 1) triangle(at(r, s), at(r + 1, s + 1), at(r + 1, s));
            }
    }

    // A grid in x-z facing up, `cells` along each side, uv 0..1 over the whole.
    void plane(int cellsX, int cellsZ) {
        std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int z = 0; z <= cellsZ; ++z)
            for (int x = 0; x <= cellsX; ++x) {
                float u = static_cast<float>(x) / static_cast<float>(cellsX);
                float v = static_cast<float>(z) / static_cast<float>(cellsZ);
                vertex({u - 0.5f, 0, v - 0.5f}, {0, 1, 0}, {u, v});
            }
        auto at = [&](int x, int z) { return first + static_cast<std::uint32_t>(z * (cellsX + 1) + x); };
        for (int z = 0; z < cellsZ; ++z)
            for (int x = 0; x < cellsX; ++x) {
                triangle(at(x, z), at(x + 1, z), at(x + 1, z + 1));
                triangle(at(x, z), at(x + 1, z + 1), at(x, z + 1));
            }
    }

    // Moves, turns and stretches everything added since `from`.
    void place(std::size_t from, Vec3 offset, Quat turn, Vec3 stretch) {
        for (std::size_t i = from; i < mesh.vertices.size(); ++i) {
            MeshVertex& v = mesh.vertices[i];
            v.position = turn * Vec3{v.position.x * stretch.x, v.position.y * stretch.y, v.position.z * stretch.z} + offset;
            Vec3 n{v.normal.x / stretch.x, v.normal.y / stretch.y, v.normal.z / stretch.z};
            v.normal = (turn * n).normalized();
        }
    }
};

// Few, big cells: a software renderer pays for every thin far-off triangle.
int gridCells(float metres);

// The meshes of fields and crops (field_meshes.cpp): true when `name` is one
// and it was added to `b`, at the size it is to have.
bool buildFieldMesh(const std::string& name, Vec3 size, MeshBuilder& b);
bool isFieldMesh(const std::string& name);

}  // namespace tillmark
