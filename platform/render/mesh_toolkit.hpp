#pragma once
// Building meshes in code: boxes with bevelled edges, profiles extruded
// sideways, solids turned on a lathe, tubes along a path, and whole meshes
// merged in with a placement. Every part carries the builder's current vertex
// colour, so a model of many parts is still one mesh drawn with one material:
// white parts show the material's colour and paint texture, dark parts stay
// dark whatever the paint.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/mesh.hpp"

namespace tillmark {

// Where a part goes: stretched, then turned, then moved.
struct Place {
    Vec3 offset{};
    Quat turn{};
    Vec3 stretch{1, 1, 1};
    Vec3 apply(Vec3 p) const;
    Vec3 applyNormal(Vec3 n) const;
};

class MeshBuilder {
public:
    MeshData mesh;

    // Below 1 the round parts get fewer segments and bevels are left off: the
    // cheap copy of a model drawn in the distance.
    float detail = 1;

    void setColor(Color c) { color_ = c; }
    Color color() const { return color_; }
    // Vertices added so far: the start of the next part, for `place`.
    std::size_t mark() const { return mesh.vertices.size(); }

    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv);
    // Keeps the outward winding whatever order the corners come in, judged by
    // the corners' normals.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Corners in order around the quad, one normal for all.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n);

    void box(Vec3 centre, Vec3 size);
    // A box whose edges and corners are cut off at `bevel` metres, so light
    // catches them as it does on pressed steel.
    void bevelledBox(Vec3 centre, Vec3 size, float bevel);
    // Round solid along y from y0 to y1, radius r0 at the bottom and r1 at the top.
    void frustum(float y0, float y1, float r0, float r1, int segments, bool caps);
    void sphere(int rings, int segments);
    // A grid in x-z facing up, uv 0..1 over the whole.
    void plane(int cellsX, int cellsZ);
    // A side profile (points (z, y), a simple polygon in either order) made
    // solid from x0 to x1, with flat ends.
    void extrudeX(const std::vector<Vec2>& profile, float x0, float x1);
    // A solid of revolution about y through the points (radius, y), bottom to
    // top; a point of radius 0 closes that end. Normals are smooth around and
    // follow the profile's slope.
    void lathe(const std::vector<Vec2>& profile, int segments);
    // A round tube through the points, closed at both ends.
    void tube(const std::vector<Vec3>& path, float radius, int segments);
    // Another mesh, placed; its vertex colours are tinted by the current colour.
    void merge(const MeshData& other, const Place& place);
    // Moves, turns and stretches everything added since `from`.
    void place(std::size_t from, const Place& place);
    // Texture coordinates projected along each face's main axis across the
    // mesh's bounds, so a paint texture wraps a body without seams in its middle.
    void projectUv(std::size_t from = 0);

    MeshData finish();

private:
    int scaled(int segments, int least) const;
    Color color_{1, 1, 1, 1};
};

}  // namespace tillmark
