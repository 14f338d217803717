// The tools a tractor takes to the field, and the trolley. Each stands on the
// ground at y = 0, centred on x, working 3 m wide, facing +z like the tractor.
// A trailed or rear-mounted tool has its hitch at z = +1, so it sits behind
// its tractor; the front blade faces +z with its push arms back to z = -1.
#include <cmath>

#include "platform/render/model_kit.hpp"

namespace tillmark::ModelKit {

namespace {

constexpr float kHalf = 1.5f;  // half the working width

void aFrame(MeshBuilder& b, float z0, float y0) {
    b.setColor(kDarkSteel);
    for (float x : {-0.45f, 0.45f}) bar(b, {x, y0, z0}, {x * 0.3f, 0.55f, 1.0f}, 0.05f, 6);
    bar(b, {0, y0 + 0.6f, z0}, {0, 0.95f, 0.95f}, 0.045f, 6);
    b.box({0, 0.55f, 1.0f}, {0.4f, 0.1f, 0.1f});
}

void blade(MeshBuilder& b) {
    // A curved mouldboard across the front, its edge on the ground; built
    // facing -z with its arms to +z, then turned to face the way it is pushed.
    std::size_t whole = b.mark();
    b.setColor(kPaint);
    std::vector<Vec2> curve;
    for (int i = 0; i <= 8; ++i) {
        float a = (200 + 70 * static_cast<float>(i) / 8) * kDeg2Rad;
        curve.push_back({0.35f + 0.6f * std::cos(a), 0.68f + 0.6f * std::sin(a)});
    }
    for (int i = 8; i >= 0; --i) {
        float a = (200 + 70 * static_cast<float>(i) / 8) * kDeg2Rad;
        curve.push_back({0.35f + 0.68f * std::cos(a), 0.68f + 0.68f * std::sin(a)});
    }
    // Turned so it faces +z: the hollow side forward.
    std::size_t from = b.mark();
    b.extrudeX(curve, -kHalf, kHalf);
    b.place(from, {{0, 0, -0.1f}, Quat::angleAxis(180, {0, 1, 0}), {1, 1, 1}});
    b.setColor(kChrome);
    b.box({0, 0.05f, -0.22f}, {kHalf * 2, 0.1f, 0.04f});
    b.setColor(kDarkSteel);
    for (float x : {-kHalf, kHalf}) b.box({x, 0.4f, -0.05f}, {0.05f, 0.8f, 0.5f});
    // Push arms back to the hitch and the lift rams.
    for (float x : {-0.7f, 0.7f}) {
        bar(b, {x, 0.35f, 0.15f}, {x * 0.6f, 0.5f, 1.0f}, 0.06f, 6);
        b.setColor(kChrome);
        bar(b, {x * 0.8f, 0.75f, 0.1f}, {x * 0.7f, 0.95f, 0.7f}, 0.03f, 6);
        b.setColor(kDarkSteel);
        bar(b, {x * 0.7f, 0.95f, 0.7f}, {x * 0.62f, 1.05f, 1.0f}, 0.05f, 6);
    }
    b.setColor(kAmber);
    for (float x : {-kHalf, kHalf}) bar(b, {x, 0.8f, -0.1f}, {x, 1.4f, -0.1f}, 0.015f, 4);
    b.place(whole, {{}, Quat::angleAxis(180, {0, 1, 0}), {1, 1, 1}});
}

void plough(MeshBuilder& b) {
    // A beam running diagonally across the width, with five bodies on legs.
    b.setColor(kPaint);
    bar(b, {-kHalf, 0.75f, -1.2f}, {kHalf * 0.6f, 0.75f, 0.6f}, 0.07f, 8);
    b.bevelledBox({0.6f, 0.8f, 0.75f}, {0.7f, 0.25f, 0.25f}, 0.04f);
    aFrame(b, 0.75f, 0.75f);
    const int bodies = 5;
    for (int i = 0; i < bodies; ++i) {
        float t = static_cast<float>(i) / (bodies - 1);
        Vec3 top{-kHalf + t * kHalf * 1.6f, 0.75f, -1.2f + t * 1.8f};
        b.setColor(kPaint);
        bar(b, top, top + Vec3{0, -0.5f, -0.1f}, 0.05f, 6);
        // The mouldboard: a curved plate turned to throw the soil sideways.
        b.setColor(kChrome);
        std::vector<Vec2> board;
        for (int k = 0; k <= 6; ++k) {
            float a = (190 + 80 * static_cast<float>(k) / 6) * kDeg2Rad;
            board.push_back({0.3f * std::cos(a), 0.3f + 0.3f * std::sin(a)});
        }
        for (int k = 6; k >= 0; --k) {
            float a = (190 + 80 * static_cast<float>(k) / 6) * kDeg2Rad;
            board.push_back({0.34f * std::cos(a), 0.3f + 0.34f * std::sin(a)});
        }
        std::size_t from = b.mark();
        b.extrudeX(board, -0.22f, 0.22f);
        b.place(from, {{top.x + 0.1f, 0, top.z - 0.05f}, Quat::angleAxis(-35, {0, 1, 0}) * Quat::angleAxis(90, {0, 1, 0}), {1, 1, 1}});
        // The share's point cutting ahead.
        b.setColor(kSteel);
        from = b.mark();
        b.frustum(0, 0.35f, 0.06f, 0, 4, true);
        b.place(from, {{top.x, 0.05f, top.z + 0.1f}, Quat::angleAxis(90, {1, 0, 0}), {1, 0.6f, 1}});
    }
    // The depth wheel.
    b.setColor(kTyre);
    std::size_t from = b.mark();
    wheel(b, 0.55f, 0.18f, false, kSteel, 12);
    b.place(from, {{kHalf * 0.85f, 0.275f, -0.9f}, Quat{}, {1, 1, 1}});
}

void seedDrill(MeshBuilder& b) {
    // The hopper: wide at the top, with a lid, on a frame of coulters.
    b.setColor(kPaint);
    extrudeZ(b, {{-kHalf, 0.85f}, {kHalf, 0.85f}, {kHalf + 0.1f, 1.5f}, {-kHalf - 0.1f, 1.5f}}, -0.55f, 0.25f);
    b.setColor(kPaintShade);
    b.bevelledBox({0, 1.53f, -0.15f}, {kHalf * 2 + 0.3f, 0.06f, 0.95f}, 0.02f);
    b.setColor(kWhite);
    b.box({0, 1.2f, 0.26f}, {1.2f, 0.25f, 0.01f});
    b.setColor(kDarkSteel);
    b.box({0, 0.75f, -0.15f}, {kHalf * 2 + 0.1f, 0.1f, 0.1f});
    b.box({0, 0.75f, -0.6f}, {kHalf * 2 + 0.1f, 0.08f, 0.08f});
    aFrame(b, -0.15f, 0.75f);
    // A row of coulter discs and the seed tubes feeding them.
    const int rows = 12;
    for (int i = 0; i < rows; ++i) {
        float x = -kHalf + 0.1f + (kHalf * 2 - 0.2f) * static_cast<float>(i) / (rows - 1);
        b.setColor(kChrome);
        latheAlongX(b, {{0, -0.01f}, {0.18f, -0.01f}, {0.18f, 0.01f}, {0, 0.01f}}, 12, {x, 0.18f, -0.45f});
        b.setColor(kDarkSteel);
        bar(b, {x, 0.75f, -0.4f}, {x, 0.25f, -0.45f}, 0.02f, 4);
        b.setColor(kSteel);
        bar(b, {x, 0.85f, -0.2f}, {x, 0.3f, -0.5f}, 0.012f, 4);
    }
    // Press wheels behind the discs and a marker arm folded up.
    b.setColor(kDarkSteel);
    latheAlongX(b, {{0.16f, -kHalf}, {0.16f, kHalf}}, 12, {0, 0.16f, -0.85f});
    for (float x : {-kHalf, kHalf}) bar(b, {x, 0.16f, -0.85f}, {x, 0.75f, -0.6f}, 0.03f, 4);
    b.setColor(kAmber);
    for (float x : {-kHalf - 0.05f, kHalf + 0.05f}) bar(b, {x, 0.8f, -0.2f}, {x, 2.1f, -0.2f}, 0.025f, 4);
}

// A trailer's chassis, axle, drawbar and two wheels; the load sits above y 0.9.
void trailerChassis(MeshBuilder& b, float length) {
    b.setColor(kDarkSteel);
    for (float x : {-0.5f, 0.5f}) b.box({x, 0.75f, 0}, {0.12f, 0.16f, length});
    for (float z : {-length * 0.4f, 0.0f, length * 0.4f}) b.box({0, 0.75f, z}, {1.2f, 0.1f, 0.1f});
    latheAlongX(b, {{0.06f, -0.85f}, {0.06f, 0.85f}}, 8, {0, 0.45f, -length * 0.1f});
    for (float x : {-0.5f, 0.5f}) bar(b, {x, 0.7f, length * 0.45f}, {0, 0.45f, 1.0f + length * 0.5f}, 0.05f, 6);
    b.box({0, 0.45f, 1.0f + length * 0.5f}, {0.12f, 0.12f, 0.25f});
    bar(b, {0, 0.45f, length * 0.5f + 0.6f}, {0, 0.05f, length * 0.5f + 0.6f}, 0.03f, 4);  // the parking leg
    for (float x : {-0.95f, 0.95f}) {
        std::size_t from = b.mark();
        wheel(b, 0.9f, 0.3f, false, kPaint, 16);
        b.place(from, {{x, 0.45f, -length * 0.1f}, Quat{}, {1, 1, 1}});
    }
    b.setColor(kPaint);
    for (float x : {-0.95f, 0.95f})
        b.extrudeX(arcBand(-length * 0.1f, 0.45f, 0.52f, 0.56f, 10, 170, 8), x - 0.2f, x + 0.2f);
    b.setColor(kTailLens);
    for (float x : {-0.55f, 0.55f}) b.box({x, 0.78f, -length * 0.5f - 0.03f}, {0.14f, 0.07f, 0.03f});
}

void waterTank(MeshBuilder& b) {
    float length = 2.6f, r = 0.6f;
    trailerChassis(b, length);
    b.setColor(kPaint);
    std::vector<Vec2> tank = {{0, -length * 0.5f}, {r * 0.6f, -length * 0.5f}, {r * 0.9f, -length * 0.5f + 0.05f},
                              {r, -length * 0.5f + 0.2f}, {r, length * 0.5f - 0.2f}, {r * 0.9f, length * 0.5f - 0.05f},
                              {r * 0.6f, length * 0.5f}, {0, length * 0.5f}};
    latheAlongZ(b, tank, 20, {0, 0.85f + r, 0});
    b.setColor(kWhite);
    for (float z : {-0.7f, 0.0f, 0.7f}) hoop(b, {0, 0.85f + r, z}, {0, 0, 1}, r + 0.01f, 0.025f, 16);
    b.setColor(kDarkSteel);
    float top = 0.85f + 2 * r;
    b.lathe({{0.18f, top - 0.05f}, {0.18f, top + 0.08f}, {0, top + 0.1f}}, 12);
    // Sprinkler bar and its nozzles at the back.
    bar(b, {-kHalf, 0.6f, -length * 0.5f - 0.25f}, {kHalf, 0.6f, -length * 0.5f - 0.25f}, 0.035f, 6);
    for (int i = 0; i < 9; ++i) {
        float x = -kHalf + kHalf * 2 * static_cast<float>(i) / 8;
        bar(b, {x, 0.6f, -length * 0.5f - 0.25f}, {x, 0.5f, -length * 0.5f - 0.28f}, 0.02f, 4);
    }
    bar(b, {0, 0.85f, -length * 0.5f}, {0, 0.6f, -length * 0.5f - 0.25f}, 0.04f, 6);
}

void sprayer(MeshBuilder& b) {
    // A white tank on a mounted frame, booms unfolded either side.
    b.setColor(kWhite);
    std::vector<Vec2> tank = {{0, -0.5f}, {0.45f, -0.5f}, {0.55f, -0.4f}, {0.55f, 0.4f}, {0.45f, 0.5f}, {0, 0.5f}};
    latheAlongX(b, tank, 18, {0, 1.2f, -0.2f});
    b.setColor(kPaint);
    b.bevelledBox({0, 0.62f, -0.2f}, {1.1f, 0.12f, 1.0f}, 0.03f);
    aFrame(b, 0.2f, 0.65f);
    b.setColor(kDarkSteel);
    b.lathe({{0.1f, 1.7f}, {0.1f, 1.8f}, {0, 1.82f}}, 10);
    // Each boom a truss: a top and a bottom rail tied by struts, nozzles below.
    float reach = 3.6f;
    for (float s : {-1.0f, 1.0f}) {
        b.setColor(kPaint);
        bar(b, {s * 0.5f, 1.0f, -0.8f}, {s * reach, 0.95f, -0.8f}, 0.04f, 6);
        bar(b, {s * 0.5f, 0.55f, -0.8f}, {s * reach, 0.6f, -0.8f}, 0.035f, 6);
        for (int i = 0; i < 7; ++i) {
            float x0 = s * (0.5f + (reach - 0.5f) * static_cast<float>(i) / 7);
            float x1 = s * (0.5f + (reach - 0.5f) * static_cast<float>(i + 1) / 7);
            bar(b, {x0, 0.56f, -0.8f}, {x1, 0.96f, -0.8f}, 0.02f, 4);
            b.setColor(kDarkSteel);
            bar(b, {x1, 0.6f, -0.8f}, {x1, 0.47f, -0.8f}, 0.015f, 4);
            b.setColor(kPaint);
        }
        b.setColor(kAmber);
        b.box({s * reach, 0.8f, -0.8f}, {0.05f, 0.5f, 0.05f});
    }
    b.setColor(kDarkSteel);
    bar(b, {-reach, 0.5f, -0.85f}, {reach, 0.5f, -0.85f}, 0.015f, 4);
}

void trolley(MeshBuilder& b, bool full) {
    float length = 3.0f;
    trailerChassis(b, length);
    // Floor and planked sides.
    b.setColor(kPaintShade);
    b.box({0, 0.88f, 0}, {2.1f, 0.06f, length});
    b.setColor(kPaint);
    for (int i = 0; i < 3; ++i) {
        float y = 1.0f + 0.22f * static_cast<float>(i);
        for (float x : {-1.03f, 1.03f}) b.box({x, y, 0}, {0.04f, 0.18f, length});
        for (float z : {-length * 0.5f, length * 0.5f}) b.box({0, y, z}, {2.1f, 0.18f, 0.04f});
    }
    b.setColor(kDarkSteel);
    for (float x : {-1.06f, 1.06f})
        for (float z : {-length * 0.5f, 0.0f, length * 0.5f}) b.box({x, 1.2f, z}, {0.05f, 0.66f, 0.07f});
    if (!full) return;
    // A heap of grain standing proud of the sides.
    b.setColor({0.86f, 0.7f, 0.3f, 0});
    extrudeZ(b, {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.6f}, {0.6f, 1.85f}, {0, 1.95f}, {-0.6f, 1.85f}, {-1.0f, 1.6f}},
             -length * 0.5f + 0.03f, length * 0.5f - 0.03f);
    b.setColor({0.78f, 0.62f, 0.25f, 0});
    for (int i = 0; i < 5; ++i) {
        std::size_t from = b.mark();
        b.sphere(4, 8);
        float z = -length * 0.4f + length * 0.2f * static_cast<float>(i);
        b.place(from, {{0.25f * static_cast<float>(i % 2 ? 1 : -1), 1.85f, z}, Quat{}, {1.1f, 0.35f, 0.8f}});
    }
}

}  // namespace

std::vector<Family> toolFamilies() {
    return {
        single("tool_blade", blade),
        single("tool_plough", plough),
        single("tool_seed_drill", seedDrill),
        single("tool_water_tank", waterTank),
        single("tool_sprayer", sprayer),
        {"trolley", {"empty", "full"},
         [](MeshBuilder& b, const std::string& v) {
             trolley(b, v == "full");
             b.projectUv();
         }},
    };
}

}  // namespace tillmark::ModelKit
