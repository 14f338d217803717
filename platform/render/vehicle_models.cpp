// Tractors in five body styles, their wheels, and the combine harvester.
//
// A tractor body stands on the ground at y = 0 and faces +z, its rear axle at
// (y 0.8, z -1.3) for wheels 1.6 m across, its front axle at (y 0.5, z 1.3)
// for wheels 1.0 m across; the rear wheels sit at x = +-1.1, the front ones at
// x = +-0.95. The wheels are models of their own, so they can turn and steer.
// A body may name its bonnet ("tractor_body:utility:long"): short, long,
// sloped (lower at the nose) or round (fully rounded across); without one it
// keeps its style's own.
#include <cmath>
#include <string>

#include "platform/render/model_kit.hpp"
#include "platform/render/models.hpp"

namespace tillmark::ModelKit {

namespace {

constexpr float kRearAxleY = 0.8f, kRearAxleZ = -1.3f, kFrontAxleY = 0.5f, kFrontAxleZ = 1.3f;
constexpr float kRearTrack = 1.1f, kFrontTrack = 0.95f, kRearAcross = 1.6f, kFrontAcross = 1.0f;

enum class Cab { Glass, Open, Canopy };

struct TractorStyle {
    const char* name;
    float bonnetWidth, bonnetTop, noseZ;  // the bonnet runs from the cab to noseZ
    float bonnetRound;                    // corner radius of its cross-section
    Cab cab;
    bool frontWeights;
    bool roundLamps;  // lamps on stalks beside the grille, else set into it
    bool twinStacks;
};

const TractorStyle kStyles[] = {
    {"classic", 0.78f, 1.55f, 2.15f, 0.3f, Cab::Open, false, true, false},
    {"utility", 0.84f, 1.6f, 2.2f, 0.1f, Cab::Glass, true, false, false},
    {"compact", 0.68f, 1.4f, 1.95f, 0.18f, Cab::Canopy, false, false, false},
    {"heavy", 0.92f, 1.72f, 2.3f, 0.14f, Cab::Glass, true, false, true},
    {"vintage", 0.6f, 1.5f, 2.05f, 0.26f, Cab::Open, false, true, false},
};

void steeringWheel(MeshBuilder& b, Vec3 at, float tilt) {
    b.setColor(kSeat);
    Vec3 axis = Quat::angleAxis(-tilt, {1, 0, 0}) * Vec3{0, 1, 0};
    hoop(b, at, axis, 0.19f, 0.022f, 14);
    bar(b, at, at - axis * 0.55f, 0.03f, 6);
    Vec3 side = Vec3{1, 0, 0} * 0.18f;
    bar(b, at - side, at + side, 0.015f, 4);
}

void seat(MeshBuilder& b, float z, float floorY) {
    b.setColor(kSeat);
    b.bevelledBox({0, floorY + 0.32f, z}, {0.5f, 0.12f, 0.46f}, 0.04f);
    b.bevelledBox({0, floorY + 0.6f, z - 0.24f}, {0.5f, 0.5f, 0.1f}, 0.04f);
    b.setColor(kDarkSteel);
    b.box({0, floorY + 0.13f, z}, {0.12f, 0.26f, 0.12f});
}

// Posts, roof and tinted glass of a closed cab from z0 to z1 above `floorY`.
void glassCab(MeshBuilder& b, float z0, float z1, float floorY, float top, float halfW) {
    float post = 0.05f;
    b.setColor(kDarkSteel);
    for (float x : {-halfW, halfW})
        for (float z : {z0, z1}) b.box({x, (floorY + top) * 0.5f, z}, {post * 2, top - floorY, post * 2});
    b.setColor(kGlass);
    float midY = (floorY + 0.25f + top) * 0.5f, h = top - floorY - 0.25f;
    b.box({0, midY, z1}, {halfW * 2 - post * 2, h, 0.03f});
    b.box({0, midY, z0}, {halfW * 2 - post * 2, h, 0.03f});
    for (float x : {-halfW, halfW}) b.box({x, midY, (z0 + z1) * 0.5f}, {0.03f, h, z1 - z0 - post * 2});
    // The sky caught in the top of each pane.
    b.setColor(kGlassSky);
    b.box({0, top - 0.22f, z1 + 0.018f}, {halfW * 2 - post * 2, 0.3f, 0.01f});
    for (float x : {-halfW, halfW}) b.box({x * 1.012f, top - 0.22f, (z0 + z1) * 0.5f}, {0.01f, 0.3f, z1 - z0 - post * 2});
    // Door handle, mirrors and the roof with its work lamps.
    b.setColor(kDarkSteel);
    b.box({-halfW - 0.03f, floorY + 0.75f, z1 - 0.3f}, {0.03f, 0.04f, 0.18f});
    for (float s : {-1.0f, 1.0f}) {
        bar(b, {s * halfW, top - 0.3f, z1}, {s * (halfW + 0.3f), top - 0.25f, z1 + 0.05f}, 0.015f, 4);
        b.bevelledBox({s * (halfW + 0.32f), top - 0.4f, z1 + 0.05f}, {0.04f, 0.26f, 0.16f}, 0.01f);
    }
    b.setColor(kPaint);
    b.bevelledBox({0, top + 0.07f, (z0 + z1) * 0.5f - 0.05f}, {halfW * 2 + 0.22f, 0.16f, z1 - z0 + 0.35f}, 0.06f);
    b.setColor(kWhite);
    b.bevelledBox({0, top + 0.17f, (z0 + z1) * 0.5f - 0.05f}, {halfW * 2 - 0.1f, 0.06f, z1 - z0}, 0.03f);
    for (float s : {-1.0f, 1.0f}) {
        lamp(b, {s * (halfW - 0.1f), top + 0.07f, z1 + 0.13f}, 0.05f, kLens);
        lamp(b, {s * (halfW - 0.1f), top + 0.07f, z0 - 0.2f}, 0.05f, kLens, true);
    }
    b.setColor(kAmber);
    b.lathe({{0.07f, top + 0.2f}, {0.06f, top + 0.32f}, {0, top + 0.34f}}, 10);
}

void rollBar(MeshBuilder& b, float z, float floorY, float top, float halfW, bool canopy) {
    b.setColor(kDarkSteel);
    float r = 0.12f;
    std::vector<Vec3> path = {{-halfW, floorY, z}, {-halfW, top - r, z}, {-halfW + r * 0.3f, top - r * 0.3f, z},
                              {-halfW + r, top, z},  {halfW - r, top, z},  {halfW - r * 0.3f, top - r * 0.3f, z},
                              {halfW, top - r, z},   {halfW, floorY, z}};
    b.tube(path, 0.045f, 8);
    if (!canopy) return;
    for (float x : {-halfW, halfW}) bar(b, {x, floorY + 0.2f, z + 1.1f}, {x, top, z + 1.1f}, 0.035f, 6);
    b.setColor(kPaint);
    b.bevelledBox({0, top + 0.05f, z + 0.5f}, {halfW * 2 + 0.3f, 0.08f, 1.6f}, 0.03f);
}

// The style with its bonnet reshaped; false for an unknown bonnet.
bool withBonnet(TractorStyle& s, const std::string& bonnet) {
    if (bonnet == "short") s.noseZ -= 0.3f;
    else if (bonnet == "long") s.noseZ += 0.3f;
    else if (bonnet == "sloped") s.bonnetTop -= 0.14f, s.noseZ += 0.1f, s.bonnetRound = 0.06f;
    else if (bonnet == "round") s.bonnetRound = 0.5f;
    else return bonnet.empty();
    return true;
}

const char* const kBonnets[] = {"short", "long", "sloped", "round"};

constexpr float kCabBack = -1.75f, kCabFront = -0.3f, kFloorY = 1.18f, kBonnetBottom = 0.92f;
constexpr float kGlassTop = 2.75f, kRollBarTop = 2.45f, kCanopyTop = 2.5f;

// The style a body variant names, "STYLE[:BONNET]"; false when it names none.
bool styleOf(const std::string& variant, TractorStyle& out) {
    std::size_t colon = variant.find(':');
    for (TractorStyle s : kStyles)
        if (variant.substr(0, colon) == s.name && withBonnet(s, colon == std::string::npos ? "" : variant.substr(colon + 1))) {
            out = s;
            return true;
        }
    return false;
}

void tractorBody(MeshBuilder& b, const TractorStyle& s) {
    float cabBack = kCabBack, cabFront = kCabFront, floorY = kFloorY;
    // Frame, engine block and sump: the dark iron under the paint.
    b.setColor(kDarkSteel);
    b.bevelledBox({0, 0.72f, 0.75f}, {0.56f, 0.42f, 2.4f}, 0.05f);
    b.bevelledBox({0, 0.45f, kFrontAxleZ}, {0.32f, 0.25f, 0.5f}, 0.04f);
    // The front axle beam and its kingpins; the wheels turn about them.
    b.setColor(kSteel);
    b.bevelledBox({0, kFrontAxleY, kFrontAxleZ}, {1.5f, 0.13f, 0.16f}, 0.03f);
    for (float x : {-0.76f, 0.76f}) bar(b, {x, kFrontAxleY - 0.14f, kFrontAxleZ}, {x, kFrontAxleY + 0.14f, kFrontAxleZ}, 0.06f, 8);
    // Bonnet, rounded across the top.
    b.setColor(kPaint);
    float bonnetBottom = kBonnetBottom, h = s.bonnetTop - bonnetBottom;
    extrudeZ(b, roundedRect(0, bonnetBottom + h * 0.5f, s.bonnetWidth, h, s.bonnetRound, 3), cabFront - 0.05f, s.noseZ);
    // The bonnet's side vents and a stripe of trim.
    b.setColor(kDarkSteel);
    for (float x : {-1.0f, 1.0f})
        for (int i = 0; i < 4; ++i)
            b.box({x * (s.bonnetWidth * 0.5f + 0.004f), bonnetBottom + h * 0.55f, s.noseZ - 0.45f - 0.14f * static_cast<float>(i)},
                  {0.01f, h * 0.35f, 0.05f});
    b.setColor(kChrome);
    for (float x : {-1.0f, 1.0f})
        b.box({x * (s.bonnetWidth * 0.5f + 0.003f), bonnetBottom + h * 0.18f, (cabFront + s.noseZ) * 0.5f},
              {0.008f, 0.035f, s.noseZ - cabFront - 0.1f});
    // The grille: a dark recess with bright bars.
    b.setColor(kDarkSteel);
    b.box({0, bonnetBottom + h * 0.45f, s.noseZ + 0.01f}, {s.bonnetWidth * 0.8f, h * 0.72f, 0.03f});
    b.setColor(kChrome);
    for (int i = 0; i < 6; ++i)
        b.box({0, bonnetBottom + h * (0.16f + 0.11f * static_cast<float>(i)), s.noseZ + 0.03f}, {s.bonnetWidth * 0.76f, 0.025f, 0.02f});
    b.box({0, bonnetBottom + h * 0.45f, s.noseZ + 0.035f}, {0.03f, h * 0.7f, 0.02f});
    // Lamps.
    if (s.roundLamps) {
        for (float x : {-1.0f, 1.0f}) {
            Vec3 at{x * (s.bonnetWidth * 0.5f + 0.13f), s.bonnetTop - 0.22f, s.noseZ - 0.3f};
            b.setColor(kDarkSteel);
            bar(b, {x * s.bonnetWidth * 0.5f, at.y, at.z - 0.08f}, at - Vec3{0, 0, 0.08f}, 0.02f, 4);
            lamp(b, at, 0.09f, kLens);
        }
    } else {
        b.setColor(kLens);
        for (float x : {-1.0f, 1.0f})
            b.bevelledBox({x * s.bonnetWidth * 0.3f, s.bonnetTop - 0.12f, s.noseZ + 0.02f}, {s.bonnetWidth * 0.26f, 0.08f, 0.03f}, 0.01f);
    }
    b.setColor(kAmber);
    for (float x : {-1.0f, 1.0f}) b.bevelledBox({x * (s.bonnetWidth * 0.5f + 0.02f), s.bonnetTop - 0.1f, s.noseZ - 0.08f}, {0.04f, 0.05f, 0.08f}, 0.01f);
    // Front weights hung on a frame ahead of the grille.
    if (s.frontWeights) {
        b.setColor(kDarkSteel);
        b.bevelledBox({0, 0.62f, s.noseZ + 0.08f}, {0.6f, 0.2f, 0.3f}, 0.03f);
        b.setColor(kPaintShade);
        for (int i = 0; i < 6; ++i)
            b.bevelledBox({-0.4f + 0.16f * static_cast<float>(i), 0.72f, s.noseZ + 0.3f}, {0.14f, 0.42f, 0.26f}, 0.03f);
    }
    // Exhaust stack with its silencer, and the air intake on the other side.
    b.setColor(kDarkSteel);
    float stackTop = s.cab == Cab::Glass ? 2.9f : 2.55f;
    for (float x : s.twinStacks ? std::vector<float>{-0.22f, 0.22f} : std::vector<float>{0.22f}) {
        Vec3 base{x, s.bonnetTop, s.noseZ - 0.55f};
        b.tube({base, base + Vec3{0, 0.25f, 0}, base + Vec3{0, stackTop - s.bonnetTop, 0},
                base + Vec3{0, stackTop - s.bonnetTop + 0.08f, -0.06f}},
               0.045f, 8);
        bar(b, base + Vec3{0, 0.3f, 0}, base + Vec3{0, 0.75f, 0}, 0.075f, 10);
    }
    if (!s.twinStacks) {
        Vec3 intake{-0.22f, s.bonnetTop, s.noseZ - 0.45f};
        bar(b, intake, intake + Vec3{0, 0.35f, 0}, 0.04f, 8);
        b.setColor(kChrome);
        std::size_t from = b.mark();
        b.lathe({{0.0f, 0.33f}, {0.08f, 0.33f}, {0.09f, 0.45f}, {0, 0.48f}}, 10);
        b.place(from, {intake, Quat{}, {1, 1, 1}});
    }
    // Gearbox and rear axle housing between the big wheels.
    b.setColor(kPaint);
    b.bevelledBox({0, 0.8f, -1.0f}, {0.82f, 0.7f, 1.5f}, 0.08f);
    b.setColor(kDarkSteel);
    latheAlongX(b, {{0, -0.83f}, {0.09f, -0.81f}, {0.12f, -0.79f}, {0.16f, -0.41f}, {0.16f, 0.41f}, {0.12f, 0.79f},
                    {0.09f, 0.81f}, {0, 0.83f}},
                12, {0, kRearAxleY, kRearAxleZ});
    // Floor, steps and the fuel tank.
    b.setColor(kDarkSteel);
    b.box({0, floorY - 0.03f, (cabBack + cabFront) * 0.5f}, {1.6f, 0.06f, cabFront - cabBack});
    for (float x : {-0.78f, 0.78f}) {
        b.box({x, 0.85f, cabFront - 0.12f}, {0.3f, 0.03f, 0.16f});
        b.box({x, 0.55f, cabFront - 0.12f}, {0.3f, 0.03f, 0.16f});
        bar(b, {x + (x > 0 ? 0.14f : -0.14f), 0.5f, cabFront - 0.12f}, {x + (x > 0 ? 0.14f : -0.14f), floorY, cabFront - 0.12f}, 0.015f, 4);
    }
    b.setColor(kPaintShade);
    b.bevelledBox({-0.52f, 0.78f, cabFront + 0.05f}, {0.32f, 0.42f, 0.5f}, 0.06f);
    // Mudguards over the rear wheels, with their tail lamps.
    b.setColor(kPaint);
    for (float x : {-1.0f, 1.0f}) {
        float inner = 0.8f, outer = 1.4f;
        b.extrudeX(arcBand(kRearAxleZ, kRearAxleY, 0.88f, 0.93f, 8, 172, 14), x > 0 ? inner : -outer, x > 0 ? outer : -inner);
        b.setColor(kPaintShade);
        b.extrudeX({{kRearAxleZ - 0.9f, floorY - 0.1f}, {kRearAxleZ + 0.9f, floorY - 0.1f}, {kRearAxleZ + 0.88f, kRearAxleY + 0.15f},
                    {kRearAxleZ + 0.5f, kRearAxleY + 0.72f}, {kRearAxleZ - 0.5f, kRearAxleY + 0.72f}, {kRearAxleZ - 0.88f, kRearAxleY + 0.15f}},
                   x > 0 ? inner - 0.02f : -inner, x > 0 ? inner : -inner + 0.02f);
        b.setColor(kPaint);
        lamp(b, {x * 1.28f, 1.35f, kRearAxleZ - 0.86f}, 0.05f, kTailLens, true);
        lamp(b, {x * 1.12f, 1.35f, kRearAxleZ - 0.86f}, 0.05f, kAmber, true);
    }
    // Three-point linkage and the drawbar hitch.
    b.setColor(kDarkSteel);
    for (float x : {-0.32f, 0.32f}) bar(b, {x, 0.55f, -1.7f}, {x * 1.2f, 0.42f, -2.35f}, 0.04f, 6);
    bar(b, {0, 1.12f, -1.75f}, {0, 0.98f, -2.3f}, 0.045f, 6);
    for (float x : {-0.3f, 0.3f}) bar(b, {x, 1.05f, -1.55f}, {x * 1.15f, 0.5f, -2.05f}, 0.03f, 6);
    b.box({0, 0.42f, -2.0f}, {0.14f, 0.08f, 0.7f});
    bar(b, {0, 0.36f, -2.25f}, {0, 0.52f, -2.25f}, 0.03f, 6);
    b.setColor(kChrome);
    bar(b, {0, 1.0f, -1.78f}, {0, 1.0f, -1.95f}, 0.035f, 8);  // the power take-off shaft
    // The driver's place.
    if (s.cab == Cab::Glass) {
        seat(b, -1.2f, floorY);
        steeringWheel(b, {0, floorY + 0.75f, -0.62f}, 35);
        glassCab(b, cabBack, cabFront, floorY, kGlassTop, 0.78f);
    } else {
        b.setColor(kDarkSteel);
        b.bevelledBox({0, floorY + 0.3f, cabFront + 0.1f}, {0.5f, 0.6f, 0.22f}, 0.05f);  // the dashboard
        seat(b, -1.3f, floorY);
        steeringWheel(b, {0, floorY + 0.75f, -0.62f}, 35);
        rollBar(b, cabBack + 0.05f, floorY, s.cab == Cab::Canopy ? kCanopyTop : kRollBarTop, 0.72f, s.cab == Cab::Canopy);
    }
    b.projectUv();
}

// Wheels: "rear" (1.6 m, lugged) or "front" (1.0 m, ribbed), with a rim colour.
void tractorWheel(MeshBuilder& b, const std::string& variant) {
    bool rear = variant.rfind("rear", 0) == 0;
    std::size_t colon = variant.find(':');
    Color rim = kPaint;
    if (colon != std::string::npos) rimColour(variant.substr(colon + 1), rim);
    if (rear) wheel(b, kRearAcross, 0.5f, true, rim);
    else wheel(b, kFrontAcross, 0.32f, false, rim);
    b.projectUv();
}

std::vector<std::string> wheelVariants(std::initializer_list<const char*> axles) {
    std::vector<std::string> v;
    for (const char* a : axles) {
        v.push_back(a);
        for (const std::string& c : rimColourNames()) v.push_back(std::string(a) + ":" + c);
    }
    return v;
}

// The combine's body: stands on the ground facing +z, big drive wheels at
// (y 0.8, z 1.3, x +-1.3), small steered ones at (y 0.45, z -1.7, x +-1.1).
// The header hangs at the feeder's mouth, (0, 0.15, 3.0).
void harvesterBody(MeshBuilder& b) {
    b.setColor(kPaint);
    // The threshing body: tall, long, a little narrower at the top.
    extrudeZ(b, {{-1.0f, 0.7f}, {1.0f, 0.7f}, {1.05f, 2.3f}, {0.95f, 2.65f}, {-0.95f, 2.65f}, {-1.05f, 2.3f}}, -2.6f, 1.0f);
    b.setColor(kWhite);
    for (float x : {-1.0f, 1.0f}) b.box({x * 1.035f, 1.9f, -0.8f}, {0.02f, 0.16f, 3.4f});
    b.setColor(kDarkSteel);
    for (float x : {-1.0f, 1.0f})
        for (int i = 0; i < 3; ++i) b.box({x * 1.04f, 1.25f, -2.1f + 0.9f * static_cast<float>(i)}, {0.02f, 0.6f, 0.7f});
    // The grain tank on top, wider than the body, and its lid.
    b.setColor(kPaint);
    extrudeZ(b, {{-0.9f, 2.65f}, {0.9f, 2.65f}, {1.2f, 3.3f}, {1.2f, 3.6f}, {-1.2f, 3.6f}, {-1.2f, 3.3f}}, -2.2f, 0.2f);
    b.setColor(kSteel);
    b.box({0, 3.62f, -1.0f}, {2.3f, 0.04f, 2.3f});
    // The feeder house, sloping down from under the cab to the header.
    b.setColor(kPaintShade);
    std::size_t feeder = b.mark();
    extrudeZ(b, {{-0.65f, 0.0f}, {0.65f, 0.0f}, {0.65f, 0.7f}, {-0.65f, 0.7f}}, 0, 1.5f);
    b.place(feeder, {{0, 0.85f, 1.2f}, Quat::angleAxis(24, {1, 0, 0}), {1, 1, 1}});
    // The cab on its platform at the front, glass on three sides.
    b.setColor(kDarkSteel);
    b.box({0, 2.35f, 1.35f}, {2.0f, 0.08f, 1.5f});
    glassCab(b, 0.75f, 2.0f, 2.4f, 3.75f, 0.72f);
    for (int i = 0; i < 6; ++i) b.box({-1.05f, 0.55f + 0.3f * static_cast<float>(i), 1.6f}, {0.35f, 0.03f, 0.18f});
    bar(b, {-1.22f, 0.5f, 1.6f}, {-1.22f, 2.6f, 1.6f}, 0.02f, 4);
    b.setColor(kChrome);
    bar(b, {-1.0f, 2.45f, 0.7f}, {-1.0f, 2.45f, 2.05f}, 0.02f, 4);
    // Engine grille and exhaust at the back of the tank, the straw chopper under the tail.
    b.setColor(kDarkSteel);
    for (float x : {-1.0f, 1.0f}) b.box({x * 0.95f, 2.95f, -2.3f}, {0.03f, 0.5f, 0.5f});
    b.tube({{0.6f, 3.6f, -2.0f}, {0.6f, 4.2f, -2.0f}, {0.6f, 4.28f, -2.08f}}, 0.06f, 8);
    b.bevelledBox({0, 0.85f, -2.85f}, {1.8f, 0.6f, 0.5f}, 0.05f);
    b.setColor(kTailLens);
    for (float x : {-1.0f, 1.0f}) b.box({x * 0.9f, 1.3f, -2.62f}, {0.12f, 0.1f, 0.03f});
    // Axles: a deep beam for the drive wheels, a light one for the steered ones.
    b.setColor(kDarkSteel);
    b.bevelledBox({0, 0.8f, 1.3f}, {2.1f, 0.3f, 0.35f}, 0.04f);
    b.bevelledBox({0, 0.45f, -1.7f}, {1.8f, 0.14f, 0.18f}, 0.03f);
    bar(b, {0, 0.45f, -1.7f}, {0, 0.75f, -1.7f}, 0.08f, 8);
    b.setColor(kPaint);
    for (float x : {-1.0f, 1.0f})
        b.extrudeX(arcBand(1.3f, 0.8f, 0.86f, 0.9f, 15, 165, 12), x > 0 ? 1.05f : -1.65f, x > 0 ? 1.65f : -1.05f);
}

// The cutting header, centred on its cutter bar's middle, 6.4 m wide; the reel
// hangs in its arms at (0, 1.15, 0.35).
void harvesterHeader(MeshBuilder& b) {
    float half = 3.2f;
    b.setColor(kPaint);
    // Floor, back wall sloping up, and the end plates.
    b.box({0, 0.05f, -0.2f}, {half * 2, 0.06f, 1.2f});
    b.extrudeX({{-0.8f, 0.0f}, {-0.55f, 0.0f}, {-0.6f, 1.0f}, {-0.85f, 1.0f}}, -half, half);
    for (float x : {-half, half})
        b.extrudeX({{-0.85f, 0.0f}, {0.55f, 0.0f}, {0.85f, 0.15f}, {0.2f, 0.75f}, {-0.85f, 1.0f}}, x - 0.03f, x + 0.03f);
    // The crop dividers at both ends.
    b.setColor(kPaintShade);
    for (float x : {-half, half}) {
        std::size_t from = b.mark();
        b.frustum(0, 0.9f, 0.12f, 0.0f, 8, true);
        b.place(from, {{x, 0.12f, 0.6f}, Quat::angleAxis(80, {1, 0, 0}), {1, 1, 1}});
    }
    // The cutter bar with its knife guards.
    b.setColor(kDarkSteel);
    b.box({0, 0.08f, 0.45f}, {half * 2, 0.05f, 0.08f});
    for (int i = 0; i < 40; ++i)
        b.box({-half + 0.08f + (half * 2 - 0.16f) * static_cast<float>(i) / 39.0f, 0.07f, 0.56f}, {0.03f, 0.025f, 0.16f});
    // The cross auger that feeds the crop to the middle, with its flights.
    b.setColor(kSteel);
    latheAlongX(b, {{0.13f, -half + 0.1f}, {0.13f, half - 0.1f}}, 12, {0, 0.3f, -0.3f});
    b.setColor(kPaintShade);
    for (float s : {-1.0f, 1.0f}) {
        std::vector<Vec3> flight;
        for (int i = 0; i <= 60; ++i) {
            float t = static_cast<float>(i) / 60.0f, a = t * 14 * kPi;
            flight.push_back({s * (0.4f + t * (half - 0.6f)), 0.3f + 0.2f * std::cos(a), -0.3f + 0.2f * s * std::sin(a)});
        }
        b.tube(flight, 0.025f, 4);
    }
    // Reel arms from the back wall up to the reel's axle.
    b.setColor(kPaint);
    for (float x : {-half + 0.12f, half - 0.12f}) {
        bar(b, {x, 0.9f, -0.8f}, {x, 1.15f, 0.35f}, 0.05f, 6);
        bar(b, {x, 0.2f, -0.7f}, {x, 0.9f, -0.75f}, 0.04f, 6);
    }
}

// The reel: bats on spider arms round an axle along x, centred on it.
void harvesterReel(MeshBuilder& b) {
    float half = 3.0f, r = 0.6f;
    b.setColor(kSteel);
    latheAlongX(b, {{0.06f, -half}, {0.06f, half}}, 10, {});
    const int bats = 6;
    for (int i = 0; i < bats; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / bats;
        Vec3 d{0, std::cos(a), std::sin(a)};
        b.setColor(kPaint);
        bar(b, Vec3{-half, 0, 0} + d * r, Vec3{half, 0, 0} + d * r, 0.035f, 6);
        b.setColor(kSteel);
        for (float x : {-half + 0.1f, 0.0f, half - 0.1f}) bar(b, Vec3{x, 0, 0}, Vec3{x, 0, 0} + d * r, 0.025f, 4);
        // Tines hanging from each bat.
        b.setColor(kDarkSteel);
        Vec3 down = (Vec3{0, -std::sin(a), std::cos(a)} * 0.6f - d * 0.8f) * 0.25f;
        for (int k = 0; k < 12; ++k) {
            Vec3 at = Vec3{-half + 0.25f + (half * 2 - 0.5f) * static_cast<float>(k) / 11.0f, 0, 0} + d * r;
            bar(b, at, at + down, 0.008f, 3);
        }
    }
}

// The unloading auger, from its pivot at the origin out along -x, spout down at the tip.
void harvesterAuger(MeshBuilder& b) {
    b.setColor(kPaint);
    b.tube({{0, 0, 0}, {-0.4f, 0.05f, 0}, {-3.6f, 0.45f, 0}}, 0.16f, 12);
    b.setColor(kDarkSteel);
    for (int i = 0; i < 4; ++i) {
        float x = -0.6f - 0.9f * static_cast<float>(i);
        hoop(b, {x, 0.05f + 0.4f * (-x - 0.4f) / 3.2f, 0}, {-3.2f, 0.4f, 0}, 0.17f, 0.02f, 12);
    }
    b.setColor(kPaintShade);
    b.tube({{-3.55f, 0.45f, 0}, {-3.7f, 0.3f, 0}, {-3.72f, 0.05f, 0}}, 0.12f, 10);
}

void harvesterWheel(MeshBuilder& b, const std::string& variant) {
    if (variant == "front") wheel(b, 1.6f, 0.65f, true, {0.5f, 0.51f, 0.53f, 0});
    else wheel(b, 0.9f, 0.35f, false, {0.5f, 0.51f, 0.53f, 0});
    b.projectUv();
}

}  // namespace

std::vector<Family> vehicleFamilies() {
    std::vector<std::string> styles;
    for (const TractorStyle& s : kStyles) {
        styles.push_back(s.name);
        for (const char* bonnet : kBonnets) styles.push_back(std::string(s.name) + ":" + bonnet);
    }
    return {
        {"tractor_body", styles,
         [](MeshBuilder& b, const std::string& v) {
             if (TractorStyle s; styleOf(v, s)) tractorBody(b, s);
         }},
        {"tractor_wheel", wheelVariants({"rear", "front"}), tractorWheel},
        single("harvester_body", harvesterBody),
        single("harvester_header", harvesterHeader),
        single("harvester_reel", harvesterReel),
        single("harvester_auger", harvesterAuger),
        {"harvester_wheel", {"front", "rear"}, harvesterWheel},
    };
}

}  // namespace tillmark::ModelKit

namespace tillmark::Models {

bool tractorBodyPlaces(const std::string& model, TractorBodyPlaces& out) {
    const std::string family = "tractor_body:";
    ModelKit::TractorStyle s;
    if (model.rfind(family, 0) != 0 || !ModelKit::styleOf(model.substr(family.size()), s)) return false;
    using namespace ModelKit;
    // The sides are flat between the cab and the vents.
    out = {{-kRearTrack, kRearAxleY, kRearAxleZ},
           {-kFrontTrack, kFrontAxleY, kFrontAxleZ},
           kRearAcross,
           kFrontAcross,
           s.bonnetTop,
           s.bonnetWidth * 0.5f,
           (kBonnetBottom + s.bonnetTop) * 0.5f,
           kCabFront,
           s.noseZ - 0.95f,
           {}};
    switch (s.cab) {
        case Cab::Glass: out.roof = {0, kGlassTop + 0.2f, (kCabBack + kCabFront) * 0.5f + 0.3f}; break;
        case Cab::Canopy: out.roof = {0, kCanopyTop + 0.09f, kCabBack + 0.8f}; break;
        case Cab::Open: out.roof = {0, kRollBarTop + 0.05f, kCabBack + 0.05f}; break;
    }
    return true;
}

}  // namespace tillmark::Models
