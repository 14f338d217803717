/*
 * Appends shapes to one growing list of vertices and triangle indices. A shape method works out
 * its corners, passes them to `vertex`, which stamps the current colour on them, and gives the
 * returned indices to `triangle`, which settles the winding from the normals already stored.
 * `merge` goes round both and writes the two lists itself, while `place` and `projectUv` rewrite
 * vertices that are already there. A part is therefore built first, placed next and given
 * projected texture coordinates after that. `finish` comes last, because it moves the mesh out of
 * the builder.
 */
#include "platform/render/mesh_toolkit.hpp"

#include <algorithm>
#include <cmath>

namespace tillmark {

// The stretch acts along the part's own axes, before the turn: with stretch (2, 1, 1) the point
// (1, 0, 0) becomes (2, 0, 0), and is then turned and moved.
Vec3 Place::apply(Vec3 p) const {
    return turn * Vec3{p.x * stretch.x, p.y * stretch.y, p.z * stretch.z} + offset;
}

// The offset plays no part in a direction. The stretch must be non-zero on every axis, since it
// divides here. With stretch (2, 1, 1) the normal of a 45 degree slope, (1, 1, 0), becomes (0.5,
// 1, 0) before it is brought back to unit length.
Vec3 Place::applyNormal(Vec3 n) const {
    // Normals stretch by the inverse, so they stay square to stretched faces.
    return (turn * Vec3{n.x / stretch.x, n.y / stretch.y, n.z / stretch.z}).normalized();
}

// Detail above 1 adds nothing. At detail 0.5, 20 segments become 10; at 0.25, 6 round to 2 and are
// lifted to `least`. The floor holds at full detail too, so a shape may get more segments than it
// was asked for.
int MeshBuilder::scaled(int segments, int least) const {
    return std::max(least, static_cast<int>(std::lround(static_cast<float>(segments) * std::min(detail, 1.0f))));
}

std::uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n, Vec2 uv) {
    // The colour is copied in, so a later `setColor` leaves earlier vertices alone.
    mesh.vertices.push_back({p, n, uv, color_});
    return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
}

void MeshBuilder::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const auto& v = mesh.vertices;
    // The cross product shows which way a, b, c face as listed, and only its sign against the
    // summed normals matters. For (0,0,0), (1,0,0), (0,0,1) with normals up it points down, so b
    // and c swap. The normals must already point outwards; a triangle without area gives 0 and
    // keeps its order.
    Vec3 n = Vec3::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    Vec3 want = v[a].normal + v[b].normal + v[c].normal;
    if (Vec3::dot(n, want) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// The four vertices belong to this quad alone, so neighbouring quads keep their own normals and
// the edge between them stays hard. The split runs from a to c.
void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    std::uint32_t i0 = vertex(a, n, {0, 0}), i1 = vertex(b, n, {1, 0}), i2 = vertex(c, n, {1, 1}), i3 = vertex(d, n, {0, 1});
    triangle(i0, i1, i2);
    triangle(i0, i2, i3);
}

// With a bevel of 0 the work ends after the six faces: 24 vertices and 12 triangles.
void MeshBuilder::box(Vec3 c, Vec3 s) { bevelledBox(c, s, 0); }

void MeshBuilder::bevelledBox(Vec3 c, Vec3 s, float bevel) {
    Vec3 h = s * 0.5f;
    // The cap keeps the inner box from shrinking to nothing: a box of 2 x 1 x 0.2 has a smallest
    // half extent of 0.1, so a bevel of 0.3 is cut to 0.095. Sizes must not be negative, as
    // `clamp` needs its upper limit at or above 0.
    float b = detail < 1 ? 0.0f : std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.95f);
    Vec3 in{h.x - b, h.y - b, h.z - b};  // the inner box whose faces are pushed out by b
    auto p = [&](Vec3 v) { return Vec3{c.x + v.x, c.y + v.y, c.z + v.z}; };
    // Returns a reference, so the loops below can write to an axis picked by number and treat x, y
    // and z alike.
    auto component = [](Vec3& v, int axis) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    // The six faces.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // The other two axes in cyclic order: axis 1 gives u = 2 and w = 0.
            int u = (axis + 1) % 3, w = (axis + 2) % 3;
            Vec3 n{};
            component(n, axis) = sign;
            Vec3 corners[4];
            const float su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                Vec3 v{};
                component(v, axis) = sign * component(h, axis);
                component(v, u) = su[k] * component(in, u);
                component(v, w) = sw[k] * component(in, w);
                corners[k] = p(v);
            }
            // The corners run the same way round for both signs, so one of the two opposite faces
            // is listed backwards; `triangle` turns it by the normal.
            quad(corners[0], corners[1], corners[2], corners[3], n);
        }
    // Without a bevel the faces already meet at the full extents, and the strips and corners below
    // would have no area.
    if (b <= 0) return;
    // Twelve cut edges, each between two faces, running along the third axis.
    for (int along = 0; along < 3; ++along) {
        int a1 = (along + 1) % 3, a2 = (along + 2) % 3;
        for (float s1 : {-1.0f, 1.0f})
            for (float s2 : {-1.0f, 1.0f}) {
                Vec3 n{};
                component(n, a1) = s1;
                component(n, a2) = s2;
                n = n.normalized();
                Vec3 q[4];
                for (int k = 0; k < 4; ++k) {
                    Vec3 v{};
                    // Corners 0 and 3 lie on the rim of the a1 face, 1 and 2 on the rim of the a2
                    // face, so the strip closes the gap between them. With half extents of 1 and a
                    // bevel of 0.1 it runs from (0.9, 1) to (1, 0.9) across a1 and a2.
                    bool onFirst = k == 0 || k == 3;
                    component(v, along) = (k < 2 ? -1.0f : 1.0f) * component(in, along);
                    component(v, a1) = s1 * (onFirst ? component(h, a1) : component(in, a1));
                    component(v, a2) = s2 * (onFirst ? component(in, a2) : component(h, a2));
                    q[k] = p(v);
                }
                quad(q[0], q[1], q[2], q[3], n);
            }
    }
    // Eight cut corners.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                Vec3 n = Vec3{sx, sy, sz}.normalized();
                // One point from each of the three faces that meet here, the same positions the
                // strips end on, so no hole is left.
                std::uint32_t a = vertex(p({sx * h.x, sy * in.y, sz * in.z}), n, {0, 0});
                std::uint32_t bb = vertex(p({sx * in.x, sy * h.y, sz * in.z}), n, {1, 0});
                std::uint32_t cc = vertex(p({sx * in.x, sy * in.y, sz * h.z}), n, {0, 1});
                triangle(a, bb, cc);
            }
}

void MeshBuilder::frustum(float y0, float y1, float r0, float r1, int segments, bool caps) {
    segments = scaled(segments, 4);
    // The upward tilt of the side normals: radius 1 closing to 0 over a height of 1 gives slope 1,
    // a normal 45 degrees up. y0 and y1 must differ.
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
        // With a top radius of 0, t0 and t1 coincide and this triangle would have no area.
        if (r1 > 0) triangle(b0, t1, t0);
        if (caps) {
            // The caps use vertices of their own with flat normals, so the light breaks at the rim
            // instead of blending into the side.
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

void MeshBuilder::sphere(int rings, int segments) {
    rings = scaled(rings, 3);
    segments = scaled(segments, 4);
    std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        // phi runs from 0 at the bottom pole to pi at the top, which is why y is minus the cosine.
        // The sphere has a diameter of 1.
        float phi = v * kPi;
        // One vertex more than there are segments: the last repeats the first position with u = 1,
        // so the texture does not run back from 1 to 0 in the closing strip.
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
            // The vertices of a pole ring share one position, so the triangle with two corners
            // there is left out at either end. 3 rings of 4 segments give 4 + 8 + 4 = 16
            // triangles.
            if (r > 0) triangle(at(r, s), at(r, s + 1), at(r + 1, s + 1));
            if (r < rings - 1) triangle(at(r, s), at(r + 1, s + 1), at(r + 1, s));
        }
}

// Both cell counts must be at least 1, since they divide below. `detail` does not thin the grid.
void MeshBuilder::plane(int cellsX, int cellsZ) {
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
            // In this order the corners face down; `triangle` swaps them to agree with the upward
            // normals.
            triangle(at(x, z), at(x + 1, z), at(x + 1, z + 1));
            triangle(at(x, z), at(x + 1, z + 1), at(x, z + 1));
        }
}

namespace {

// Twice the signed area of a, b, c: positive when they turn anticlockwise, 0 when they lie in
// line. (0,0), (1,0), (0,1) gives 1.
float cross2(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Ear clipping of a simple polygon given anticlockwise; the triangles as
// index triples into `poly`.
std::vector<int> triangulate(const std::vector<Vec2>& poly) {
    std::vector<int> left(poly.size()), out;
    for (std::size_t i = 0; i < poly.size(); ++i) left[i] = static_cast<int>(i);
    // A point on an edge counts as inside, so an ear that touches another corner is refused. The
    // test needs a, b, c anticlockwise.
    auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
        return cross2(a, b, p) >= 0 && cross2(b, c, p) >= 0 && cross2(c, a, p) >= 0;
    };
    std::size_t guard = 0;
    // Each round cuts off one corner or leaves the loop, so five points take two rounds and give
    // three triangles.
    while (left.size() > 3 && guard++ < poly.size() * poly.size()) {
        bool clipped = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            int ia = left[(i + left.size() - 1) % left.size()], ib = left[i], ic = left[(i + 1) % left.size()];
            Vec2 a = poly[static_cast<std::size_t>(ia)], b = poly[static_cast<std::size_t>(ib)],
                 c = poly[static_cast<std::size_t>(ic)];
            if (cross2(a, b, c) <= 0) continue;  // a reflex corner is no ear
            bool empty = true;
            for (int k : left)
                if (k != ia && k != ib && k != ic && inside(poly[static_cast<std::size_t>(k)], a, b, c)) empty = false;
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: give up on the rest rather than loop
    }
    // After giving up early more than three corners remain, and the result covers just the ears
    // cut so far.
    if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

}  // namespace

void MeshBuilder::extrudeX(const std::vector<Vec2>& profileIn, float x0, float x1) {
    if (profileIn.size() < 3) return;
    std::vector<Vec2> profile = profileIn;
    float area = 0;
    // Sums twice the signed area. A negative sum means clockwise, as with (0,0), (0,1), (1,1),
    // (1,0), which gives -2. Both the wall normals and `triangulate` rely on the anticlockwise
    // order, so the reversal comes before them.
    for (std::size_t i = 0; i < profile.size(); ++i) {
        Vec2 a = profile[i], b = profile[(i + 1) % profile.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::reverse(profile.begin(), profile.end());
    // Walls: one flat quad per edge of the profile. Anticlockwise in (z, y),
    // the outward normal of an edge is its direction turned clockwise.
    for (std::size_t i = 0; i < profile.size(); ++i) {
        Vec2 a = profile[i], b = profile[(i + 1) % profile.size()];
        Vec2 d{b.x - a.x, b.y - a.y};
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        // Repeated points make an edge without length, which would divide by zero below.
        if (len < 1e-6f) continue;
        // A bottom edge running towards +z has d = (1, 0) and gets the normal (0, -1, 0), facing
        // down.
        Vec3 n{0, -d.x / len, d.y / len};
        quad({x0, a.y, a.x}, {x1, a.y, a.x}, {x1, b.y, b.x}, {x0, b.y, b.x}, n);
    }
    std::vector<int> tris = triangulate(profile);
    // Both ends share one triangulation, and `triangle` turns the end whose normal disagrees with
    // it. x0 must be less than x1 for these normals to face outwards. The texture coordinates are
    // the raw profile points, not 0 to 1.
    for (float x : {x0, x1}) {
        Vec3 n{x == x0 ? -1.0f : 1.0f, 0, 0};
        std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (Vec2 p : profile) vertex({x, p.y, p.x}, n, {p.x, p.y});
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3)
            triangle(first + static_cast<std::uint32_t>(tris[t]), first + static_cast<std::uint32_t>(tris[t + 1]),
                     first + static_cast<std::uint32_t>(tris[t + 2]));
    }
}

void MeshBuilder::lathe(const std::vector<Vec2>& profile, int segments) {
    if (profile.size() < 2 || segments < 3) return;
    segments = scaled(segments, 5);
    std::size_t n = profile.size();
    // The profile's outward normal on each stretch, (radius, y).
    std::vector<Vec2> normals(n - 1);
    for (std::size_t s = 0; s + 1 < n; ++s) {
        Vec2 d{profile[s + 1].x - profile[s].x, profile[s + 1].y - profile[s].y};
        float len = std::max(std::sqrt(d.x * d.x + d.y * d.y), 1e-6f);
        // The direction turned clockwise: a stretch going straight up, (0, 1), faces outwards, (1,
        // 0), and one closing in to the axis, (-1, 0), faces up. A profile listed top to bottom
        // would face inwards.
        normals[s] = {d.y / len, -d.x / len};
    }
    // Stretches meeting at a gentle angle share a smooth normal; a sharp one keeps its edge.
    auto smooth = [&](std::size_t s, std::size_t other) {
        Vec2 a = normals[s], b = normals[other];
        // The dot product is the cosine of the bend, so 0.7 is about 45 degrees: a 45 degree bend
        // (0.707) is blended, a right angle keeps its edge.
        if (a.x * b.x + a.y * b.y < 0.7f) return a;
        Vec2 m{a.x + b.x, a.y + b.y};
        float len = std::max(std::sqrt(m.x * m.x + m.y * m.y), 1e-6f);
        return Vec2{m.x / len, m.y / len};
    };
    // Neighbouring stretches do not share vertices even where they are smooth; both work out the
    // same blended normal at the joint, so the shading still runs through.
    for (std::size_t s = 0; s + 1 < n; ++s) {
        Vec2 nb = s > 0 ? smooth(s, s - 1) : normals[s];
        Vec2 nt = s + 2 < n ? smooth(s, s + 1) : normals[s];
        Vec2 pb = profile[s], pt = profile[s + 1];
        std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int i = 0; i <= segments; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(segments);
            float a = 2 * kPi * u;
            float c = std::cos(a), sn = std::sin(a);
            vertex({c * pb.x, pb.y, sn * pb.x}, Vec3{c * nb.x, nb.y, sn * nb.x}.normalized(), {u, 0});
            vertex({c * pt.x, pt.y, sn * pt.x}, Vec3{c * nt.x, nt.y, sn * nt.x}.normalized(), {u, 1});
        }
        for (int i = 0; i < segments; ++i) {
            // Bottom and top vertices alternate, so the next column starts two further on.
            std::uint32_t b0 = first + static_cast<std::uint32_t>(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
            // At radius 0 the two vertices on that side coincide, so its triangle is dropped.
            if (pb.x > 1e-6f) triangle(b0, b1, t1);
            if (pt.x > 1e-6f) triangle(b0, t1, t0);
        }
    }
}

void MeshBuilder::tube(const std::vector<Vec3>& path, float radius, int segments) {
    if (path.size() < 2 || segments < 3) return;
    segments = scaled(segments, 3);
    std::size_t n = path.size();
    std::vector<Vec3> tangents(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The direction at an inner point runs from the point before to the point after, so a ring
        // at a corner sits halfway through the bend: (0,0,0), (1,0,0), (1,1,0) gives (1, 1, 0)
        // normalised in the middle. Those two points must not coincide, or there is no direction.
        Vec3 a = path[i > 0 ? i - 1 : 0], b = path[std::min(i + 1, n - 1)];
        tangents[i] = (b - a).normalized();
    }
    // A side direction carried along the path, so the rings do not twist.
    Vec3 t0 = tangents[0];
    // Near the vertical a cross product with y would shrink towards zero, so x takes its place.
    Vec3 side = std::fabs(t0.y) < 0.9f ? Vec3::cross(t0, {0, 1, 0}) : Vec3::cross(t0, {1, 0, 0});
    side = side.normalized();
    std::vector<std::uint32_t> rings(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 t = tangents[i];
        // Takes out the part of the previous side that lies along the new direction, which leaves
        // the nearest side square to the path. The rings must be made in path order because of
        // this.
        side = (side - t * Vec3::dot(side, t)).normalized();
        Vec3 up = Vec3::cross(t, side);
        rings[i] = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int k = 0; k <= segments; ++k) {
            float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
            Vec3 d = side * std::cos(a) + up * std::sin(a);
            // v counts path points, not length, so long and short stretches each span one unit of
            // the texture.
            vertex(path[i] + d * radius, d, {static_cast<float>(k) / static_cast<float>(segments), static_cast<float>(i)});
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (int k = 0; k < segments; ++k) {
            std::uint32_t a = rings[i] + static_cast<std::uint32_t>(k), b = a + 1;
            std::uint32_t c = rings[i + 1] + static_cast<std::uint32_t>(k), d = c + 1;
            triangle(a, b, d);
            triangle(a, d, c);
        }
    for (std::size_t end : {std::size_t{0}, n - 1}) {
        Vec3 normal = end == 0 ? tangents[0] * -1.0f : tangents[n - 1];
        std::uint32_t centre = vertex(path[end], normal, {0.5f, 0.5f});
        std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
        // The ring is copied with the flat end normal, leaving out its repeated seam vertex; the
        // modulo below closes the circle instead. `vertex` takes the position by value, so it is
        // read before the list can grow and move.
        for (int k = 0; k < segments; ++k) vertex(mesh.vertices[rings[end] + static_cast<std::uint32_t>(k)].position, normal, {0, 0});
        for (int k = 0; k < segments; ++k)
            triangle(centre, first + static_cast<std::uint32_t>(k), first + static_cast<std::uint32_t>((k + 1) % segments));
    }
}

// `other` must not be this builder's own mesh, whose vertex list grows while it is being read.
void MeshBuilder::merge(const MeshData& other, const Place& where) {
    std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (const MeshVertex& v : other.vertices) {
        // Alpha is multiplied too, so a part with alpha 0 keeps it under any tint, and a white
        // current colour changes nothing.
        Color c{v.color.r * color_.r, v.color.g * color_.g, v.color.b * color_.b, v.color.a * color_.a};
        mesh.vertices.push_back({where.apply(v.position), where.applyNormal(v.normal), v.uv, c});
    }
    // An odd number of negative stretches mirrors the part and turns its triangles inside out. The
    // indices are copied without `triangle`, so the swap is made here. (-1, 1, 1) needs it; (-1,
    // 1, -1) is just a half turn and does not.
    bool mirrored = where.stretch.x * where.stretch.y * where.stretch.z < 0;
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        std::uint32_t a = first + other.indices[i], b = first + other.indices[i + 1], c = first + other.indices[i + 2];
        if (mirrored) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
}

// Works on the positions as they now stand, so a second call over the same vertices adds to the
// first.
void MeshBuilder::place(std::size_t from, const Place& where) {
    for (std::size_t i = from; i < mesh.vertices.size(); ++i) {
        MeshVertex& v = mesh.vertices[i];
        v.position = where.apply(v.position);
        v.normal = where.applyNormal(v.normal);
    }
}

// Reads positions and normals as they are now and overwrites the old coordinates, so it belongs
// after the parts are placed. The bounds cover just the vertices from `from` on.
void MeshBuilder::projectUv(std::size_t from) {
    if (from >= mesh.vertices.size()) return;
    Vec3 lo = mesh.vertices[from].position, hi = lo;
    for (std::size_t i = from; i < mesh.vertices.size(); ++i) {
        Vec3 p = mesh.vertices[i].position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // A position of 1 between 0 and 4 gives 0.25; an axis with no extent gives the middle, 0.5,
    // instead of dividing by zero.
    auto unit = [](float v, float a, float b) { return b - a > 1e-6f ? (v - a) / (b - a) : 0.5f; };
    for (std::size_t i = from; i < mesh.vertices.size(); ++i) {
        MeshVertex& v = mesh.vertices[i];
        Vec3 p = v.position, n = v.normal;
        float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        // Each vertex picks the axis its own normal leans to most and takes the other two as
        // coordinates. On a tie x goes before y, and y before z.
        if (ax >= ay && ax >= az) v.uv = {unit(p.z, lo.z, hi.z), unit(p.y, lo.y, hi.y)};
        else if (ay >= az) v.uv = {unit(p.x, lo.x, hi.x), unit(p.z, lo.z, hi.z)};
        else v.uv = {unit(p.x, lo.x, hi.x), unit(p.y, lo.y, hi.y)};
    }
}

MeshData MeshBuilder::finish() {
    // The bounds are worked out while the mesh is still here, once its vertices are final. The
    // current colour and `detail` stay with the builder.
    mesh.computeBounds();
    return std::move(mesh);
}

}  // namespace tillmark
