// The farm around the fields: buildings, fences, the windmill, the market
// stall, trees, hay bales, and the crop patches that cover a field cell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/render/field_meshes.hpp"
#include "platform/render/model_kit.hpp"

namespace tillmark::ModelKit {

namespace {

// A small repeatable scatter, so every copy of a patch or a tree is the same.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    float next() {  // 0..1
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }
    float between(float a, float b) { return a + (b - a) * next(); }

private:
    std::uint32_t state_;
};

// A pitched roof of two sheets from eave height `eave` to the ridge along x.
void pitchedRoof(MeshBuilder& b, float halfW, float halfD, float eave, float ridge, float overhang) {
    float run = halfD + overhang, rise = (ridge - eave) * run / halfD;
    float slope = std::atan2(rise, run) / kDeg2Rad, len = std::sqrt(run * run + rise * rise);
    for (float s : {-1.0f, 1.0f}) {
        std::size_t from = b.mark();
        b.box({}, {halfW * 2 + overhang * 2, 0.12f, len});
        b.place(from, {{0, ridge - rise * 0.5f, s * run * 0.5f}, Quat::angleAxis(s * slope, {1, 0, 0}), {1, 1, 1}});
        // Ribs down the sheet, too fine to see from afar.
        for (int i = 0; i < (b.detail < 1 ? 0 : static_cast<int>(halfW * 2 / 0.6f)); ++i) {
            from = b.mark();
            b.box({}, {0.05f, 0.05f, len});
            b.place(from, {{-halfW + 0.3f + 0.6f * static_cast<float>(i), ridge - rise * 0.5f + 0.07f, s * run * 0.5f},
                           Quat::angleAxis(s * slope, {1, 0, 0}), {1, 1, 1}});
        }
    }
    b.box({0, ridge + 0.05f, 0}, {halfW * 2 + overhang * 2, 0.12f, 0.3f});
}

void barn(MeshBuilder& b) {
    float halfW = 6, halfD = 5, eave = 5.5f, ridge = 8.6f;
    b.setColor(kConcrete);
    b.box({0, 0.2f, 0}, {halfW * 2 + 0.3f, 0.4f, halfD * 2 + 0.3f});
    // Walls and gables in the material's paint, white trim at the corners.
    b.setColor(kPaint);
    b.extrudeX({{-halfD, 0.4f}, {halfD, 0.4f}, {halfD, eave}, {0, ridge}, {-halfD, eave}}, -halfW, halfW);
    b.setColor(kWhite);
    for (float x : {-halfW, halfW})
        for (float z : {-halfD, halfD}) b.box({x, eave * 0.5f, z}, {0.3f, eave, 0.3f});
    for (float x : {-halfW - 0.02f, halfW + 0.02f})
        for (int i = 0; i < 4; ++i) b.box({x, 1.4f + 1.2f * static_cast<float>(i), 0}, {0.04f, 0.06f, halfD * 2});
    // Big doors on the front (+z) with white frames and cross braces, a loft door above.
    float doorW = 4.4f, doorH = 4.4f;
    b.setColor(kPaintShade);
    b.box({0, 0.4f + doorH * 0.5f, halfD + 0.04f}, {doorW, doorH, 0.08f});
    b.setColor(kWhite);
    for (float x : {-doorW * 0.5f, 0.0f, doorW * 0.5f}) b.box({x, 0.4f + doorH * 0.5f, halfD + 0.1f}, {0.2f, doorH, 0.06f});
    for (float y : {0.4f, 0.4f + doorH}) b.box({0, y, halfD + 0.1f}, {doorW + 0.2f, 0.2f, 0.06f});
    float braceLen = std::sqrt(doorW * doorW * 0.25f + doorH * doorH), braceAngle = std::atan2(doorW * 0.5f, doorH) / kDeg2Rad;
    for (float side : {-1.0f, 1.0f})
        for (float dir : {-1.0f, 1.0f}) {
            std::size_t from = b.mark();
            b.box({}, {0.16f, braceLen, 0.05f});
            b.place(from, {{side * doorW * 0.25f, 0.4f + doorH * 0.5f, halfD + 0.1f}, Quat::angleAxis(dir * braceAngle, {0, 0, 1}), {1, 1, 1}});
        }
    b.box({0, 0.4f + doorH + 1.3f, halfD + 0.06f}, {1.8f, 1.6f, 0.06f});
    b.setColor(kDarkSteel);
    b.box({0, 0.4f + doorH + 1.3f, halfD + 0.1f}, {1.4f, 1.2f, 0.04f});
    b.box({0, 0.4f + doorH + 0.35f, halfD + 0.08f}, {doorW + 1.0f, 0.1f, 0.1f});  // the door rail
    // Windows down the sides.
    for (float x : {-halfW - 0.03f, halfW + 0.03f})
        for (float z : {-2.8f, 0.0f, 2.8f}) {
            b.setColor(kWhite);
            b.box({x, 2.6f, z}, {0.05f, 1.3f, 1.1f});
            b.setColor(kGlass);
            b.box({x * 1.002f, 2.6f, z}, {0.05f, 1.1f, 0.9f});
        }
    b.setColor(kRoofTin);
    pitchedRoof(b, halfW, halfD, eave, ridge, 0.5f);
    // A cupola on the ridge.
    b.setColor(kWhite);
    b.box({0, ridge + 0.6f, 0}, {1.2f, 1.2f, 1.2f});
    b.setColor(kRoofTin);
    std::size_t from = b.mark();
    b.frustum(0, 0.8f, 0.95f, 0, 4, true);
    b.place(from, {{0, ridge + 1.2f, 0}, Quat::angleAxis(45, {0, 1, 0}), {1, 1, 1}});
}

void silo(MeshBuilder& b) {
    float r = 2.0f, height = 9.0f;
    b.setColor(kConcrete);
    b.lathe({{0, 0}, {r + 0.3f, 0}, {r + 0.3f, 0.3f}, {0, 0.3f}}, 24);
    // Ribbed walls: a ring stands out every metre.
    b.setColor(kPaint);
    std::vector<Vec2> wall;
    for (int i = 0; i <= static_cast<int>(height); ++i) {
        float y = 0.3f + static_cast<float>(i);
        wall.push_back({r, y - 0.45f});
        wall.push_back({r * 1.015f, y - 0.05f});
        wall.push_back({r, y});
    }
    wall.erase(wall.begin());
    b.lathe(wall, 24);
    b.setColor(kPaintShade);
    std::vector<Vec2> dome;
    for (int i = 0; i <= 6; ++i) {
        float a = static_cast<float>(i) / 6 * kPi * 0.5f;
        dome.push_back({(r + 0.1f) * std::cos(a), height + 0.3f + 1.4f * std::sin(a)});
    }
    b.lathe(dome, 24);
    // The ladder up the side with its cage (rungs and cage only close by), and the filling pipe.
    b.setColor(kDarkSteel);
    for (float x : {-0.22f, 0.22f}) bar(b, {x, 0.3f, r + 0.25f}, {x, height + 0.6f, r + 0.25f}, 0.03f, 4);
    for (int i = 0; i < (b.detail < 1 ? 0 : static_cast<int>(height * 3)); ++i) {
        float y = 0.6f + static_cast<float>(i) / 3;
        bar(b, {-0.22f, y, r + 0.25f}, {0.22f, y, r + 0.25f}, 0.018f, 3);
    }
    for (float y = 2.5f; y < height && b.detail >= 1; y += 1.5f) hoop(b, {0, y, r + 0.5f}, {0, 1, 0}, 0.35f, 0.02f, 10);
    b.setColor(kSteel);
    b.tube({{-r - 0.3f, 0.6f, 0}, {-r - 0.3f, height + 0.8f, 0}, {-r * 0.3f, height + 1.6f, 0}}, 0.12f, 8);
}

void shed(MeshBuilder& b) {
    // An open-fronted machine shed: posts, a back wall, and a roof sloping back.
    float halfW = 5, depth = 6, front = 4.2f, back = 3.2f;
    b.setColor(kConcrete);
    b.box({0, 0.05f, 0}, {halfW * 2, 0.1f, depth});
    b.setColor(kWood);
    for (int i = 0; i <= 4; ++i) {
        float x = -halfW + halfW * 2 * static_cast<float>(i) / 4;
        b.box({x, front * 0.5f, depth * 0.5f - 0.15f}, {0.25f, front, 0.25f});
    }
    b.setColor(kPaint);
    b.extrudeX({{-depth * 0.5f, 0.1f}, {-depth * 0.5f + 0.15f, 0.1f}, {-depth * 0.5f + 0.15f, back}, {-depth * 0.5f, back}}, -halfW, halfW);
    for (float x : {-halfW, halfW})
        b.extrudeX({{-depth * 0.5f, 0.1f}, {depth * 0.5f - 1.0f, 0.1f}, {depth * 0.5f - 1.0f, front - 0.25f}, {-depth * 0.5f, back}},
                   x - 0.08f, x + 0.08f);
    b.setColor(kPaintShade);
    for (float x : {-halfW - 0.09f, halfW + 0.09f})
        for (int i = 0; i < 8; ++i) b.box({x, 1.8f, -depth * 0.5f + 0.4f + 0.62f * static_cast<float>(i)}, {0.02f, 3.2f, 0.06f});
    b.setColor(kRoofTin);
    float run = depth + 0.6f, rise = front - back;
    std::size_t from = b.mark();
    b.box({}, {halfW * 2 + 0.5f, 0.12f, std::sqrt(run * run + rise * rise)});
    b.place(from, {{0, (front + back) * 0.5f + 0.08f, 0}, Quat::angleAxis(std::atan2(rise, run) / kDeg2Rad, {1, 0, 0}), {1, 1, 1}});
}

// A 4 m section of post-and-rail fence along x, posts at both ends.
void fenceSection(MeshBuilder& b) {
    b.setColor(kPaintShade);
    for (float x : {-2.0f, 2.0f}) {
        b.bevelledBox({x, 0.65f, 0}, {0.16f, 1.3f, 0.16f}, 0.03f);
        std::size_t from = b.mark();
        b.frustum(0, 0.08f, 0.115f, 0, 4, false);
        b.place(from, {{x, 1.3f, 0}, Quat::angleAxis(45, {0, 1, 0}), {1, 1, 1}});
    }
    b.setColor(kPaint);
    for (float y : {0.35f, 0.7f, 1.05f}) b.bevelledBox({0, y, 0.1f}, {4.1f, 0.14f, 0.05f}, 0.015f);
}

// The five bars of a gate 3.6 m wide with its brace, hinged at x = -1.8: a
// barrier arm can carry it alone.
void gateLeaf(MeshBuilder& b) {
    b.setColor(kPaint);
    for (int i = 0; i < 5; ++i) b.box({0, 0.2f + 0.25f * static_cast<float>(i), 0}, {3.6f, 0.1f, 0.06f});
    for (float x : {-1.75f, 1.75f, 0.0f}) b.box({x, 0.7f, 0.04f}, {0.1f, 1.1f, 0.06f});
    float len = std::sqrt(1.75f * 1.75f + 1.0f), angle = std::atan2(1.75f, 1.0f) / kDeg2Rad;
    std::size_t from = b.mark();
    b.box({}, {0.1f, len, 0.05f});
    b.place(from, {{-0.875f, 0.7f, 0.05f}, Quat::angleAxis(angle, {0, 0, 1}), {1, 1, 1}});
    b.setColor(kDarkSteel);
    for (float y : {0.3f, 1.1f}) b.box({-1.85f, y, 0}, {0.25f, 0.06f, 0.08f});
}

// A five-bar gate between its hinge and latch posts.
void gate(MeshBuilder& b) {
    b.setColor(kWoodDark);
    for (float x : {-2.0f, 2.0f}) b.bevelledBox({x, 0.75f, 0}, {0.22f, 1.5f, 0.22f}, 0.03f);
    gateLeaf(b);
    b.box({1.85f, 1.1f, 0}, {0.2f, 0.08f, 0.1f});
}

// A lattice tower 8 m high with its head and tail vane; the rotor turns on
// its own at (0, 8.2, 0.45).
void windmillTower(MeshBuilder& b) {
    float height = 8, base = 1.4f, top = 0.35f;
    b.setColor(kPaint);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) bar(b, {sx * base, 0, sz * base}, {sx * top, height, sz * top}, 0.05f, 5);
    for (int i = 0; i < 5; ++i) {
        float y0 = height * static_cast<float>(i) / 5, y1 = height * static_cast<float>(i + 1) / 5;
        float w0 = base + (top - base) * y0 / height, w1 = base + (top - base) * y1 / height;
        for (int side = 0; side < 4; ++side) {
            auto corner = [&](int k, float w, float y) {
                const float cx[4] = {-1, 1, 1, -1}, cz[4] = {-1, -1, 1, 1};
                return Vec3{cx[k % 4] * w, y, cz[k % 4] * w};
            };
            bar(b, corner(side, w0, y0), corner(side + 1, w1, y1), 0.025f, 4);
            bar(b, corner(side, w1, y1), corner(side + 1, w1, y1), 0.025f, 4);
        }
    }
    b.setColor(kDarkSteel);
    b.box({0, height + 0.1f, 0}, {0.9f, 0.08f, 0.9f});
    b.bevelledBox({0, height + 0.2f, 0.1f}, {0.3f, 0.3f, 0.7f}, 0.05f);
    bar(b, {0, height + 0.2f, 0}, {0, height + 0.2f, -1.8f}, 0.04f, 6);
    b.setColor(kPaint);
    b.extrudeX({{-1.6f, height - 0.3f}, {-2.8f, height - 0.1f}, {-2.8f, height + 0.9f}, {-1.6f, height + 0.6f}}, -0.02f, 0.02f);
}

// The wind wheel: eighteen blades round a hub, axle along z, centred on it.
void windmillRotor(MeshBuilder& b) {
    b.setColor(kDarkSteel);
    latheAlongZ(b, {{0, -0.3f}, {0.15f, -0.3f}, {0.15f, 0.1f}, {0, 0.2f}}, 10, {});
    hoop(b, {}, {0, 0, 1}, 1.3f, 0.03f, 24);
    hoop(b, {}, {0, 0, 1}, 0.6f, 0.025f, 16);
    b.setColor(kPaint);
    const int blades = 18;
    for (int i = 0; i < blades; ++i) {
        float a = 360.0f * static_cast<float>(i) / blades;
        std::size_t from = b.mark();
        b.box({0, 0.95f, 0}, {0.22f, 1.3f, 0.02f});
        b.place(from, {{}, Quat::angleAxis(a, {0, 0, 1}) * Quat::angleAxis(25, {0, 1, 0}), {1, 1, 1}});
    }
}

// A farmhouse 8 m wide and 7 deep, its door and porch on the front (+z), a
// tiled roof with a chimney; the walls take the material.
void farmhouse(MeshBuilder& b) {
    float halfW = 4, halfD = 3.5f, eave = 4.8f, ridge = 7.3f;
    const Color tiles{0.5f, 0.2f, 0.15f, 0}, brick{0.55f, 0.3f, 0.22f, 0};
    b.setColor(kConcrete);
    b.box({0, 0.15f, 0}, {halfW * 2 + 0.2f, 0.3f, halfD * 2 + 0.2f});
    b.setColor(kPaint);
    b.extrudeX({{-halfD, 0.3f}, {halfD, 0.3f}, {halfD, eave}, {0, ridge}, {-halfD, eave}}, -halfW, halfW);
    b.setColor(kPaintShade);
    b.box({0, 2.5f, 0}, {halfW * 2 + 0.04f, 0.12f, halfD * 2 + 0.04f});  // the band between the floors
    // Windows: two floors on the front and back, one each side on both floors.
    auto window = [&](Vec3 at, Vec3 out) {
        Vec3 across = std::fabs(out.x) > 0.5f ? Vec3{0.04f, 1.1f, 0.9f} : Vec3{0.9f, 1.1f, 0.04f};
        b.setColor(kWhite);
        b.box(at + out * 0.02f, across + Vec3{0.12f, 0.12f, 0.12f} * 0.9f);
        b.setColor(kGlass);
        b.box(at + out * 0.05f, across);
    };
    for (float z : {-halfD, halfD})
        for (float x : {-2.4f, 2.4f})
            for (float y : {1.5f, 3.6f}) window({x, y, z}, {0, 0, z > 0 ? 1.0f : -1.0f});
    for (float x : {-halfW, halfW})
        for (float y : {1.5f, 3.6f}) window({x, y, 0}, {x > 0 ? 1.0f : -1.0f, 0, 0});
    window({0, 3.6f, halfD}, {0, 0, 1});
    b.setColor(kWoodDark);
    b.box({0, 1.35f, halfD + 0.04f}, {1.1f, 2.1f, 0.08f});
    b.setColor(kWhite);
    b.box({0, 2.45f, halfD + 0.05f}, {1.3f, 0.12f, 0.1f});
    // The porch roof on two posts.
    for (float x : {-1.0f, 1.0f}) b.box({x, 1.45f, halfD + 1.1f}, {0.12f, 2.3f, 0.12f});
    b.setColor(tiles);
    std::size_t from = b.mark();
    b.box({}, {2.6f, 0.1f, 1.5f});
    b.place(from, {{0, 2.7f, halfD + 0.75f}, Quat::angleAxis(12, {1, 0, 0}), {1, 1, 1}});
    pitchedRoof(b, halfW, halfD, eave, ridge, 0.4f);
    b.setColor(brick);
    b.box({halfW - 1.2f, ridge, -1.0f}, {0.6f, 2.4f, 0.6f});
    b.setColor(kDarkSteel);
    b.box({halfW - 1.2f, ridge + 1.22f, -1.0f}, {0.7f, 0.08f, 0.7f});
}

// The threshing machine: a body 2 m wide, 3 high and 4 long on four iron
// wheels, the feed table at the front (+z), a flywheel on its right and the
// grain spout reaching out over its left (-x), its mouth at (-1.1, 3.2, 0).
void thresher(MeshBuilder& b) {
    b.setColor(kPaint);
    b.bevelledBox({0, 1.75f, 0}, {1.8f, 2.1f, 3.6f}, 0.06f);
    b.setColor(kPaintShade);
    b.extrudeX({{-1.2f, 2.8f}, {1.2f, 2.8f}, {0.6f, 3.3f}, {-0.6f, 3.3f}}, -0.7f, 0.7f);  // the hood over the drum
    b.setColor(kWood);
    b.box({0, 2.3f, 2.15f}, {1.4f, 0.08f, 0.8f});  // the feed table
    for (float x : {-0.72f, 0.72f}) b.box({x, 2.4f, 2.15f}, {0.06f, 0.2f, 0.8f});
    b.setColor(kDarkSteel);
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.3f, 1.3f}) {
            std::size_t from = b.mark();
            b.frustum(-0.1f, 0.1f, 0.7f, 0.7f, 14, true);
            b.place(from, {{x, 0.7f, z}, Quat::angleAxis(90, {0, 0, 1}), {1, 1, 1}});
        }
    b.box({0, 0.7f, 0}, {2.1f, 0.1f, 0.1f});
    b.setColor(kSteel);
    latheAlongX(b, {{0, -0.06f}, {0.55f, -0.06f}, {0.55f, 0.06f}, {0, 0.06f}}, 16, {1.0f, 1.9f, -0.8f});
    b.tube({{-0.4f, 2.9f, 0}, {-0.8f, 3.5f, 0}, {-1.1f, 3.25f, 0}}, 0.16f, 8);
    b.setColor(kAmber);
    b.box({0.91f, 1.2f, 0.6f}, {0.02f, 0.5f, 1.4f});
}

void marketStall(MeshBuilder& b) {
    // A counter, four posts, a striped awning and crates of produce.
    b.setColor(kWood);
    b.box({0, 0.9f, 0.4f}, {3.0f, 0.08f, 1.0f});
    b.box({0, 0.45f, 0.88f}, {3.0f, 0.9f, 0.05f});
    for (float x : {-1.45f, 1.45f})
        for (float z : {-0.6f, 0.9f}) b.box({x, 1.3f, z}, {0.1f, 2.6f, 0.1f});
    b.setColor(kWoodDark);
    b.box({0, 1.9f, -0.6f}, {3.0f, 0.9f, 0.05f});
    for (int i = 0; i < 8; ++i) {
        std::size_t from = b.mark();
        b.setColor(i % 2 ? kWhite : kPaint);
        b.box({}, {3.2f / 8, 0.05f, 1.9f});
        b.place(from, {{-1.6f + 3.2f / 16 + 3.2f / 8 * static_cast<float>(i), 2.65f, 0.2f}, Quat::angleAxis(-12, {1, 0, 0}), {1, 1, 1}});
    }
    for (int i = 0; i < 16; ++i) {
        b.setColor(i % 2 ? kWhite : kPaint);
        b.box({-1.6f + 0.1f + 0.2f * static_cast<float>(i), 2.45f, 1.16f}, {0.2f, 0.3f, 0.03f});
    }
    const Color produce[] = {{0.85f, 0.15f, 0.1f, 0}, {0.95f, 0.6f, 0.1f, 0}, {0.4f, 0.7f, 0.2f, 0}, {0.9f, 0.8f, 0.3f, 0}};
    Scatter rnd(7);
    for (int c = 0; c < 4; ++c) {
        float x = -1.1f + 0.73f * static_cast<float>(c);
        b.setColor(kWoodDark);
        b.box({x, 1.04f, 0.45f}, {0.6f, 0.2f, 0.5f});
        b.setColor(produce[c]);
        for (int k = 0; k < 6; ++k) {
            std::size_t from = b.mark();
            b.sphere(4, 6);
            b.place(from, {{x + rnd.between(-0.2f, 0.2f), 1.17f, 0.45f + rnd.between(-0.15f, 0.15f)}, Quat{}, {0.16f, 0.14f, 0.16f}});
        }
    }
    b.setColor(kWhite);
    b.box({0, 1.9f, -0.57f}, {1.6f, 0.4f, 0.02f});
}

void tree(MeshBuilder& b, const std::string& kind) {
    Scatter rnd(kind == "pine" ? 3u : kind == "oak" ? 5u : 9u);
    if (kind == "pine") {
        b.setColor(kWoodDark);
        b.frustum(0, 3.0f, 0.25f, 0.12f, 8, false);
        for (int i = 0; i < 5; ++i) {
            float y = 1.4f + 1.25f * static_cast<float>(i), r = 2.1f - 0.38f * static_cast<float>(i);
            b.setColor(i % 2 ? kPaint : kPaintShade);
            std::size_t from = b.mark();
            b.frustum(0, 2.0f, r, 0, 10, true);
            b.place(from, {{0, y, 0}, Quat::angleAxis(17.0f * static_cast<float>(i), {0, 1, 0}), {1, 1, 1}});
        }
        return;
    }
    bool birch = kind == "birch";
    float trunkH = birch ? 4.5f : 3.0f;
    b.setColor(birch ? kWhite : kWoodDark);
    b.frustum(0, trunkH, birch ? 0.16f : 0.35f, birch ? 0.1f : 0.22f, 8, false);
    if (birch) {
        b.setColor(kSeat);
        for (int i = 0; i < 7; ++i) {
            float y = 0.5f + 0.55f * static_cast<float>(i), a = rnd.between(0, 360);
            std::size_t from = b.mark();
            b.box({0.14f, 0, 0}, {0.04f, 0.05f, 0.12f});
            b.place(from, {{0, y, 0}, Quat::angleAxis(a, {0, 1, 0}), {1, 1, 1}});
        }
    }
    // Limbs up into the crown, then clumps of leaves round them.
    b.setColor(birch ? kWhite : kWoodDark);
    for (int i = 0; i < 3; ++i) {
        float a = (120.0f * static_cast<float>(i) + 20) * kDeg2Rad;
        bar(b, {0, trunkH * 0.7f, 0}, {std::cos(a) * 1.1f, trunkH + 0.8f, std::sin(a) * 1.1f}, birch ? 0.06f : 0.12f, 5);
    }
    int clumps = birch ? 5 : 7;
    for (int i = 0; i < clumps; ++i) {
        float a = rnd.between(0, 2 * kPi), d = i == 0 ? 0 : rnd.between(0.8f, 1.5f);
        float size = birch ? rnd.between(1.3f, 1.8f) : rnd.between(1.9f, 2.6f);
        b.setColor(i % 3 == 0 ? kPaintShade : i % 3 == 1 ? kPaint : Color{0.8f, 0.8f, 0.8f, 1});
        std::size_t from = b.mark();
        b.sphere(5, 8);
        float y = trunkH + (birch ? 1.2f : 1.3f) + rnd.between(-0.4f, 0.9f) + (i == 0 ? 0.6f : 0.0f);
        b.place(from, {{std::cos(a) * d, y, std::sin(a) * d}, Quat{}, {size, size * (birch ? 1.3f : 0.85f), size}});
    }
}

void hayBale(MeshBuilder& b, bool round) {
    if (round) {
        // Lying on its side, axle along x, 1.5 m across.
        b.setColor(kPaint);
        float r = 0.75f, h = 0.6f;
        latheAlongX(b, {{0, -h}, {r * 0.9f, -h}, {r, -h * 0.85f}, {r, h * 0.85f}, {r * 0.9f, h}, {0, h}}, 20, {0, r, 0});
        if (b.detail < 1) return;  // the twine is a thread's width from afar
        b.setColor(kPaintShade);
        for (float x : {-0.3f, 0.0f, 0.3f}) hoop(b, {x, r, 0}, {1, 0, 0}, r + 0.005f, 0.015f, 20);
        hoop(b, {h + 0.005f, r, 0}, {1, 0, 0}, r * 0.5f, 0.02f, 14);
        hoop(b, {-h - 0.005f, r, 0}, {1, 0, 0}, r * 0.5f, 0.02f, 14);
        return;
    }
    b.setColor(kPaint);
    b.bevelledBox({0, 0.23f, 0}, {0.5f, 0.45f, 1.0f}, 0.05f);
    b.setColor(kPaintShade);
    for (float x : {-0.12f, 0.12f}) {
        b.box({x, 0.456f, 0}, {0.02f, 0.01f, 1.0f});
        b.box({x, 0.23f, 0.503f}, {0.02f, 0.45f, 0.01f});
        b.box({x, 0.23f, -0.503f}, {0.02f, 0.45f, 0.01f});
    }
}

// A field cell's plants, 0.6 m square. Leaves and stalks take the material's
// colour (green while growing, straw when ripe); ears, bolls and flowers keep
// their own.
struct Crop {
    const char* name;
    Color fruit;
    float height;  // when ripe
    int plants;
};
const Crop kCrops[] = {
    {"wheat", {0.88f, 0.72f, 0.32f, 0}, 0.8f, 9},
    {"cotton", {0.96f, 0.96f, 0.94f, 0}, 0.7f, 5},
    {"rice", {0.8f, 0.72f, 0.35f, 0}, 0.6f, 9},
    {"soyabean", {0.55f, 0.5f, 0.25f, 0}, 0.55f, 6},
    {"sunflower", {0.98f, 0.78f, 0.1f, 0}, 1.3f, 4},
    {"corn", {0.95f, 0.82f, 0.3f, 0}, 1.5f, 4},
};
const char* const kStages[] = {"sprout", "young", "ripe"};

// A two-sided leaf from `base` out along `dir`, `width` wide.
void leaf(MeshBuilder& b, Vec3 base, Vec3 dir, float width) {
    Vec3 side = Vec3::cross(dir, {0, 1, 0});
    side = (side.length() < 1e-4f ? Vec3{1, 0, 0} : side.normalized()) * (width * 0.5f);
    Vec3 tip = base + dir, mid = base + dir * 0.45f;
    Vec3 n = Vec3::cross(side, dir).normalized();
    if (n.y < 0) n = n * -1.0f;
    for (float s : {1.0f, -1.0f}) {
        Vec3 face = n * s;
        std::uint32_t a = b.vertex(base, face, {0, 0}), l = b.vertex(mid - side, face, {0, 0.5f}),
                      r = b.vertex(mid + side, face, {1, 0.5f}), t = b.vertex(tip, face, {0.5f, 1});
        b.triangle(a, r, t);
        b.triangle(a, t, l);
    }
}

// `share` of the plants (at least one), each with `leafCount` leaves (0: as
// the stage has them): a field cell lays many patches.
void cropPatch(MeshBuilder& b, const Crop& crop, int stage, float share = 1, int leafCount = 0) {
    Scatter rnd(11u + static_cast<std::uint32_t>(stage) * 7u + static_cast<std::uint32_t>(crop.name[0]));
    float grow = stage == 0 ? 0.3f : stage == 1 ? 0.55f : 1.0f;
    int plants = std::max(1, static_cast<int>(std::lround(static_cast<float>(stage == 0 ? crop.plants + 3 : crop.plants) * share)));
    for (int i = 0; i < plants; ++i) {
        Vec3 at{rnd.between(-0.25f, 0.25f), 0, rnd.between(-0.25f, 0.25f)};
        float h = crop.height * grow * rnd.between(0.85f, 1.1f);
        float turn = rnd.between(0, 2 * kPi);
        b.setColor(kPaint);
        // Leaves fanning out from the foot of the stalk.
        int leaves = leafCount > 0 ? leafCount : stage == 0 ? 2 : 3;
        for (int k = 0; k < leaves; ++k) {
            float a = turn + 2 * kPi * static_cast<float>(k) / static_cast<float>(leaves);
            Vec3 dir{std::cos(a) * h * 0.35f, h * (stage == 0 ? 0.9f : 0.55f), std::sin(a) * h * 0.35f};
            leaf(b, at + Vec3{0, h * 0.1f * static_cast<float>(k), 0}, dir, crop.name[0] == 'c' || crop.name[0] == 's' ? h * 0.35f : h * 0.12f);
        }
        if (stage == 0) continue;
        bar(b, at, at + Vec3{0, h, 0}, 0.008f + 0.01f * grow * (crop.height > 1 ? 2.0f : 1.0f), 3);
        if (stage < 2) continue;
        // What the crop is grown for, at the top of the stalk.
        b.setColor(crop.fruit);
        Vec3 top = at + Vec3{0, h, 0};
        std::size_t from = b.mark();
        if (crop.name[0] == 's' && crop.name[1] == 'u') {
            b.lathe({{0, -0.03f}, {0.22f, 0}, {0, 0.03f}}, 10);
            b.place(from, {top, Quat::angleAxis(70, {1, 0, 0}), {1, 1, 1}});
        } else if (crop.name[0] == 'c' && crop.name[1] == 'o' && crop.name[2] == 't') {
            b.sphere(3, 5);
            b.place(from, {top, Quat{}, {0.13f, 0.11f, 0.13f}});
        } else if (crop.name[0] == 'c') {
            b.frustum(0, 0.22f, 0.035f, 0.015f, 5, true);
            b.place(from, {top - Vec3{0, 0.5f, 0}, Quat::angleAxis(25, {1, 0, 0}), {1, 1, 1}});
        } else {
            b.frustum(0, 0.12f, 0.018f, 0.004f, 4, false);
            b.place(from, {top, Quat::angleAxis(rnd.between(-20, 20), {1, 0, 0}), {1, 1, 1}});
        }
    }
}

// Field states around the crop: weeds, furrows of ploughed soil, stubble.
// `share` of the stubble's straws (at least one).
void groundPatch(MeshBuilder& b, const std::string& state, float share = 1) {
    Scatter rnd(state == "weeds" ? 21u : 23u);
    if (state == "weeds") {
        for (int i = 0; i < 7; ++i) {
            Vec3 at{rnd.between(-0.25f, 0.25f), 0, rnd.between(-0.25f, 0.25f)};
            b.setColor(i % 2 ? kPaint : kPaintShade);
            for (int k = 0; k < 3; ++k) {
                float a = rnd.between(0, 2 * kPi), h = rnd.between(0.15f, 0.35f);
                leaf(b, at, {std::cos(a) * h * 0.5f, h, std::sin(a) * h * 0.5f}, 0.05f);
            }
        }
        return;
    }
    if (state == "furrows") {
        b.setColor(kPaint);
        for (int i = 0; i < 3; ++i) {
            float x = -0.2f + 0.2f * static_cast<float>(i);
            extrudeZ(b, {{x - 0.1f, 0}, {x + 0.1f, 0}, {x + 0.04f, 0.09f}, {x - 0.04f, 0.09f}}, -0.3f, 0.3f);
        }
        return;
    }
    b.setColor(kPaint);  // cut straw in the crop's own colour
    for (int i = 0, n = std::max(1, static_cast<int>(std::lround(14 * share))); i < n; ++i) {
        Vec3 at{rnd.between(-0.27f, 0.27f), 0, rnd.between(-0.27f, 0.27f)};
        bar(b, at, at + Vec3{rnd.between(-0.02f, 0.02f), rnd.between(0.06f, 0.12f), 0}, 0.01f, 3);
    }
}


// A field cell of 3 x 3 m covered with patches of plants, each patch turned a
// quarter or more so the cell does not look tiled. Seedlings and young plants
// stand in rows on the ridges of the ploughed soil under them. The cheap copy
// of weeds is the low-poly field mesh of wild growth.
constexpr float kCell = 3;

void patchAt(MeshBuilder& b, Vec3 at, float turn, Vec3 stretch, const std::function<void(MeshBuilder&)>& patch) {
    std::size_t from = b.mark();
    patch(b);
    b.place(from, {at, Quat::angleAxis(turn, {0, 1, 0}), stretch});
}

// Under a standing crop or wild growth the ground is the plants' own colour,
// a little above the soil so the two never fight for the same depth.
void litter(MeshBuilder& b) {
    b.setColor(kPaintShade);
    float h = kCell / 2, y = 0.06f;
    b.quad({-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}, {0, 1, 0});
}

void cropCellOf(MeshBuilder& b, const std::string& variant) {
    Scatter rnd(31);
    const Vec3 cellSize{kCell, 1, kCell};
    if (variant == "stubble") {
        // What the header leaves: short straws, fewer far off.
        float share = b.detail < 1 ? 0.15f : 0.4f;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                patchAt(b, {-1.125f + 0.75f * static_cast<float>(i), 0, -1.125f + 0.75f * static_cast<float>(j)},
                        90.0f * static_cast<float>((i + j) % 4), {1, 1, 1}, [share](MeshBuilder& m) { groundPatch(m, "stubble", share); });
        return;
    }
    if (variant == "weeds") {
        litter(b);
        if (b.detail < 1) {
            b.setColor(kPaint);
            buildFieldMesh("growth", cellSize, b);
            return;
        }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                patchAt(b, {-1.125f + 0.75f * static_cast<float>(i) + rnd.between(-0.1f, 0.1f), 0, -1.125f + 0.75f * static_cast<float>(j)},
                        90.0f * static_cast<float>((i * 3 + j) % 4), {1, 1, 1}, [](MeshBuilder& m) { groundPatch(m, "weeds"); });
        return;
    }
    std::size_t colon = variant.find(':');
    std::string name = variant.substr(0, colon), stageName = variant.substr(colon + 1);
    int stage = stageName == "sprout" ? 0 : stageName == "young" ? 1 : 2;
    const Crop* crop = nullptr;
    for (const Crop& c : kCrops)
        if (name == c.name) crop = &c;
    // Far off, a leaf a plant and fewer plants: the same field, at a fraction of the triangles.
    bool far = b.detail < 1;
    // Seedlings and young plants are cheap enough to keep more of them, so the
    // rows still read green from the high view.
    float farShare = stage == 0 ? 0.4f : stage == 1 ? 0.25f : 0.15f;
    auto patch = [crop, stage, far, farShare](MeshBuilder& m) { cropPatch(m, *crop, stage, far ? farShare : 0.5f, far ? 1 : 0); };
    if (stage == 2) {
        litter(b);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                patchAt(b, {-1.125f + 0.75f * static_cast<float>(i), 0, -1.125f + 0.75f * static_cast<float>(j) + rnd.between(-0.1f, 0.1f)},
                        90.0f * static_cast<float>((i + j * 3) % 4), {1, 1, 1}, patch);
        return;
    }
    // A row a ridge, squeezed across it, over a strip of leaves in the row
    // that reads as a green line from high above, where thin leaves vanish.
    const int ridges = static_cast<int>(kCell / kFurrowSpacing);
    b.setColor(kPaintShade);
    for (int i = 0; i < ridges; ++i) {
        float x = -kCell / 2 + kFurrowSpacing * (static_cast<float>(i) + 0.5f), w = stage == 0 ? 0.03f : 0.14f, y = kFurrowHeight + 0.02f;
        b.quad({x - w, y, -kCell / 2}, {x + w, y, -kCell / 2}, {x + w, y, kCell / 2}, {x - w, y, kCell / 2}, {0, 1, 0});
    }
    for (int i = 0; i < ridges; ++i)
        for (int j = 0; j < 3; ++j)
            patchAt(b, {-kCell / 2 + kFurrowSpacing * (static_cast<float>(i) + 0.5f), kFurrowHeight, -1.0f + static_cast<float>(j) + rnd.between(-0.15f, 0.15f)},
                    180.0f * static_cast<float>((i + j) % 2), {0.45f, 1, 1}, patch);
}

// The cheap copy is stretched to the full one's outline, so a cell does not
// grow or shrink as it passes the detail distance.
void cropCell(MeshBuilder& b, const std::string& variant) {
    std::size_t from = b.mark();
    cropCellOf(b, variant);
    if (b.detail >= 1 || b.mark() == from) return;
    MeshBuilder full;
    cropCellOf(full, variant);
    MeshData outline = full.finish();
    Vec3 lo = b.mesh.vertices[from].position, hi = lo;
    for (std::size_t i = from; i < b.mesh.vertices.size(); ++i) {
        const Vec3& p = b.mesh.vertices[i].position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    auto scale = [](float want0, float want1, float have0, float have1) { return have1 - have0 > 1e-4f ? (want1 - want0) / (have1 - have0) : 1.0f; };
    Vec3 s{scale(outline.boundsMin.x, outline.boundsMax.x, lo.x, hi.x), scale(outline.boundsMin.y, outline.boundsMax.y, lo.y, hi.y),
           scale(outline.boundsMin.z, outline.boundsMax.z, lo.z, hi.z)};
    Vec3 shift{outline.boundsMin.x - lo.x * s.x, outline.boundsMin.y - lo.y * s.y, outline.boundsMin.z - lo.z * s.z};
    b.place(from, {shift, Quat{}, s});
}

}  // namespace

std::vector<Family> farmFamilies() {
    std::vector<std::string> patches = {"weeds", "furrows", "stubble"};
    for (const Crop& c : kCrops)
        for (const char* s : kStages) patches.push_back(std::string(c.name) + ":" + s);
    std::vector<std::string> cells(patches.begin() + 3, patches.end());
    cells.insert(cells.begin(), {"weeds", "stubble"});
    return {
        single("barn", barn),
        single("silo", silo),
        single("shed", shed),
        single("fence_section", fenceSection),
        single("gate", gate),
        single("windmill_tower", windmillTower),
        single("windmill_rotor", windmillRotor),
        single("market_stall", marketStall),
        single("farmhouse", farmhouse),
        single("thresher", thresher),
        single("gate_leaf", gateLeaf),
        {"tree", {"pine", "oak", "birch"},
         [](MeshBuilder& b, const std::string& v) {
             tree(b, v);
             b.projectUv();
         }},
        {"hay_bale", {"round", "square"}, [](MeshBuilder& b, const std::string& v) { hayBale(b, v == "round"); }},
        {"crop_patch", patches,
         [](MeshBuilder& b, const std::string& v) {
             std::size_t colon = v.find(':');
             if (colon == std::string::npos) return groundPatch(b, v);
             for (const Crop& c : kCrops)
                 for (int s = 0; s < 3; ++s)
                     if (v == std::string(c.name) + ":" + kStages[s]) cropPatch(b, c, s);
         }},
        {"crop_cell", cells, cropCell},
    };
}

}  // namespace tillmark::ModelKit
