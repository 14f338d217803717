/*
 * Paints small pictures by formula: each function takes a point (u, v), in shares of the picture's
 * side, and returns its colour. The shape helpers give signed distances, cover turns these into
 * soft-edged coverage, and Canvas blends the layers in call order, so later shapes hide earlier
 * ones. kPictures ties names to functions; defineAll hands them to Textures during static
 * initialisation, and MenuPictures::names lists the same table.
 */
#include "platform/ui/pictures.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/texture.hpp"

namespace tillmark {

namespace {

constexpr int kSize = 128;
constexpr float kEdge = 1.5f / kSize;  // the width of a soft edge

// Coverage of a shape from its signed distance (negative inside).
float cover(float d) { return std::clamp(0.5f - d / kEdge, 0.0f, 1.0f); }

// Zero on the outline, negative inside. Taking fabs of it and subtracting a half width, as lock
// and coin do, turns the disc into a ring.
float circle(float u, float v, float cx, float cy, float r) { return std::hypot(u - cx, v - cy) - r; }

// Turns the point back into the ellipse's own axes, so a positive turnDeg tilts the shape
// anticlockwise. The distance is exact only along the short axis: with radii 0.1 and 0.2, a point
// 0.3 up the long axis has k = 1.5 and gives 0.05, not 0.1. Long ends therefore get a softer edge.
float ellipse(float u, float v, float cx, float cy, float rx, float ry, float turnDeg = 0) {
    float a = turnDeg * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    float x = (u - cx) * c + (v - cy) * s, y = -(u - cx) * s + (v - cy) * c;
    float k = std::hypot(x / rx, y / ry);
    return (k - 1) * std::min(rx, ry);
}

// hx and hy are half sizes with the rounding included: the box is shrunk by round and the distance
// then grown back by it, so the straight sides stay put. Keep round no larger than either half
// size.
float box(float u, float v, float cx, float cy, float hx, float hy, float round = 0) {
    float dx = std::fabs(u - cx) - hx + round, dy = std::fabs(v - cy) - hy + round;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - round;
}

// A stroke from (ax, ay) to (bx, by) with round ends.
float segment(float u, float v, float ax, float ay, float bx, float by, float r) {
    float px = u - ax, py = v - ay, dx = bx - ax, dy = by - ay;
    // t is the nearest point's place along the stroke, held to 0..1 so that the ends come out
    // round. The two ends must differ, or this divides zero by zero.
    float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t) - r;
}

// Paints layers back to front: each `over` lays a colour where its shape is.
struct Canvas {
    Color c{0, 0, 0, 0};
    void over(Color col, float coverage) {
        float a = col.a * coverage;
        // Colours are stored without alpha multiplied in, so mix divides by the new alpha: white
        // at half coverage over nothing stays white with alpha 0.5. Returning at zero alpha avoids
        // a division by zero.
        float out = a + c.a * (1 - a);
        if (out <= 0) return;
        auto mix = [&](float top, float under) { return (top * a + under * c.a * (1 - a)) / out; };
        c = {mix(col.r, c.r), mix(col.g, c.g), mix(col.b, c.b), out};
    }
};

// Alpha is left alone, so a darker shade covers just as much.
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Color wheat(float u, float v) {
    Canvas p;
    const Color stalk{0.72f, 0.58f, 0.22f, 1}, grain{0.95f, 0.78f, 0.3f, 1};
    const float stems[3][2] = {{0.34f, -8}, {0.5f, 0}, {0.66f, 8}};
    for (auto& s : stems) {
        float top = 0.86f, x = s[0];
        // The stems fan out from the foot: the left one has a lean of -0.032, so it runs from x =
        // 0.436 at the bottom to 0.308 at v = 0.5.
        float lean = s[1] * 0.004f;
        p.over(stalk, cover(segment(u, v, x - lean * 3, 0.08f, x + lean, 0.5f, 0.024f)));
        for (int k = 0; k < 5; ++k) {
            float y = 0.5f + k * 0.075f;
            // Tilted 30 degrees to the left, with its partner on the right mirrored, so each pair
            // opens outwards.
            p.over(shade(grain, 0.9f), cover(ellipse(u, v, x + lean - 0.035f, y, 0.028f, 0.05f, 30)));
            p.over(grain, cover(ellipse(u, v, x + lean + 0.035f, y, 0.028f, 0.05f, -30)));
        }
        p.over(grain, cover(ellipse(u, v, x + lean, top, 0.026f, 0.055f)));
    }
    return p.c;
}

Color cotton(float u, float v) {
    Canvas p;
    const Color stem{0.45f, 0.3f, 0.18f, 1}, husk{0.55f, 0.38f, 0.2f, 1}, boll{0.98f, 0.98f, 0.96f, 1};
    p.over(stem, cover(segment(u, v, 0.5f, 0.06f, 0.5f, 0.55f, 0.022f)));
    p.over(stem, cover(segment(u, v, 0.5f, 0.4f, 0.28f, 0.6f, 0.016f)));
    p.over(stem, cover(segment(u, v, 0.5f, 0.35f, 0.74f, 0.55f, 0.016f)));
    const float bolls[3][3] = {{0.5f, 0.7f, 0.17f}, {0.26f, 0.66f, 0.12f}, {0.75f, 0.6f, 0.12f}};
    // The husk goes down first and the boll covers its top. Four darker lobes a quarter turn apart
    // then leave a shaded border round the bright middle.
    for (auto& b : bolls) {
        p.over(husk, cover(box(u, v, b[0], b[1] - b[2] * 0.75f, b[2] * 0.7f, b[2] * 0.25f, b[2] * 0.2f)));
        for (int k = 0; k < 4; ++k) {
            float a = static_cast<float>(k) * kPi / 2 + 0.4f;
            p.over(shade(boll, 0.88f), cover(circle(u, v, b[0] + std::cos(a) * b[2] * 0.45f,
                                                    b[1] + std::sin(a) * b[2] * 0.45f, b[2] * 0.55f)));
        }
        p.over(boll, cover(circle(u, v, b[0], b[1], b[2] * 0.55f)));
    }
    return p.c;
}

Color rice(float u, float v) {
    Canvas p;
    const Color leaf{0.32f, 0.62f, 0.22f, 1}, ear{0.86f, 0.8f, 0.42f, 1}, water{0.45f, 0.7f, 0.9f, 0.9f};
    // Painted before the blades, so that they stand in front of the water.
    p.over(water, cover(ellipse(u, v, 0.5f, 0.12f, 0.44f, 0.1f)));
    const float blades[5][2] = {{0.3f, 0.55f}, {0.4f, 0.75f}, {0.5f, 0.82f}, {0.6f, 0.72f}, {0.7f, 0.52f}};
    for (auto& b : blades) p.over(leaf, cover(segment(u, v, 0.5f, 0.12f, b[0], b[1], 0.03f)));
    // The heavy ear bends over at the top.
    for (int k = 0; k < 6; ++k) {
        float t = static_cast<float>(k) / 5.0f;
        // x moves evenly while y falls with the square of t, from (0.55, 0.82) to (0.77, 0.6), and
        // the grains tilt from -40 to -80 degrees to follow the bend.
        float x = 0.5f + 0.05f + t * 0.22f, y = 0.82f - t * t * 0.22f;
        p.over(ear, cover(ellipse(u, v, x, y, 0.04f, 0.06f, -40 - t * 40)));
    }
    return p.c;
}

Color soyabean(float u, float v) {
    Canvas p;
    const Color leaf{0.36f, 0.6f, 0.2f, 1}, pod{0.62f, 0.72f, 0.3f, 1}, bean{0.82f, 0.86f, 0.48f, 1};
    p.over(leaf, cover(ellipse(u, v, 0.3f, 0.72f, 0.17f, 0.11f, 25)));
    p.over(leaf, cover(ellipse(u, v, 0.7f, 0.72f, 0.17f, 0.11f, -25)));
    p.over(shade(leaf, 0.8f), cover(segment(u, v, 0.5f, 0.06f, 0.5f, 0.7f, 0.02f)));
    const float pods[2][3] = {{0.38f, 0.38f, 30}, {0.63f, 0.34f, -30}};
    for (auto& d : pods) {
        p.over(pod, cover(ellipse(u, v, d[0], d[1], 0.09f, 0.22f, d[2])));
        float a = d[2] * kDeg2Rad;
        for (int k = -1; k <= 1; ++k) {
            float off = static_cast<float>(k) * 0.12f;
            // Steps along the pod's long axis, which a turn of a points at (-sin a, cos a). For
            // the pod at (0.38, 0.38) turned 30 degrees, k = 1 lands near (0.32, 0.48).
            p.over(bean, cover(circle(u, v, d[0] - std::sin(a) * off, d[1] + std::cos(a) * off, 0.05f)));
        }
    }
    return p.c;
}

Color sunflower(float u, float v) {
    Canvas p;
    const Color stem{0.3f, 0.55f, 0.2f, 1}, petal{1.0f, 0.8f, 0.1f, 1}, seeds{0.4f, 0.24f, 0.1f, 1};
    p.over(stem, cover(segment(u, v, 0.5f, 0.04f, 0.5f, 0.5f, 0.025f)));
    p.over(stem, cover(ellipse(u, v, 0.36f, 0.24f, 0.12f, 0.05f, 30)));
    float cx = 0.5f, cy = 0.62f;
    for (int k = 0; k < 14; ++k) {
        float a = static_cast<float>(k) * 2 * kPi / 14;
        // The petal's long axis is turned to its own angle, converted back to degrees for ellipse,
        // so it points away from the centre. An even number of petals lets the two shades
        // alternate all the way round.
        p.over(k % 2 ? petal : shade(petal, 0.9f),
               cover(ellipse(u, v, cx + std::cos(a) * 0.2f, cy + std::sin(a) * 0.2f, 0.1f, 0.045f, a / kDeg2Rad)));
    }
    // Radius 0.14 hides the petals' inner ends, which reach in to 0.1 from the centre.
    p.over(seeds, cover(circle(u, v, cx, cy, 0.14f)));
    // A speckle of seeds.
    float dots = std::sin(u * 90) * std::sin(v * 90);
    p.over(shade(seeds, 0.7f), cover(circle(u, v, cx, cy, 0.12f)) * (dots > 0.3f ? 1.0f : 0.0f));
    return p.c;
}

Color corn(float u, float v) {
    Canvas p;
    const Color husk{0.42f, 0.66f, 0.24f, 1}, cob{1.0f, 0.83f, 0.2f, 1};
    p.over(cob, cover(ellipse(u, v, 0.5f, 0.56f, 0.15f, 0.34f)));
    // Kernels in rows.
    float row = std::fabs(std::fmod(v * 22, 1.0f) - 0.5f), col = std::fabs(std::fmod(u * 16, 1.0f) - 0.5f);
    // Darkens thin lines where v * 22 or u * 16 is near a whole number: v = 0.5 gives 11.0, so row
    // is 0.5 and the line is drawn, while v = 0.52 gives 11.44 and row 0.06, a kernel.
    p.over(shade(cob, 0.8f), cover(ellipse(u, v, 0.5f, 0.56f, 0.14f, 0.33f)) * (row > 0.42f || col > 0.42f ? 1.0f : 0.0f));
    p.over(husk, cover(ellipse(u, v, 0.36f, 0.36f, 0.08f, 0.3f, 22)));
    p.over(shade(husk, 0.85f), cover(ellipse(u, v, 0.64f, 0.36f, 0.08f, 0.3f, -22)));
    p.over(shade(husk, 0.7f), cover(segment(u, v, 0.5f, 0.04f, 0.5f, 0.2f, 0.03f)));
    return p.c;
}

Color lock(float u, float v) {
    Canvas p;
    const Color steel{0.78f, 0.8f, 0.84f, 1}, body{0.96f, 0.74f, 0.18f, 1};
    float ring = std::fabs(circle(u, v, 0.5f, 0.6f, 0.19f)) - 0.05f;
    // The larger of two distances keeps only what lies in both shapes, here the part of the ring
    // above v = 0.52. The two boxes below continue it as legs at 0.5 - 0.19 and 0.5 + 0.19, and
    // the body then covers their lower ends.
    p.over(steel, cover(std::max(ring, 0.52f - v)));
    p.over(steel, cover(box(u, v, 0.31f, 0.52f, 0.05f, 0.08f)));
    p.over(steel, cover(box(u, v, 0.69f, 0.52f, 0.05f, 0.08f)));
    p.over(shade(body, 0.75f), cover(box(u, v, 0.5f, 0.3f, 0.3f, 0.24f, 0.06f)));
    p.over(body, cover(box(u, v, 0.5f, 0.32f, 0.28f, 0.21f, 0.05f)));
    p.over({0.25f, 0.18f, 0.08f, 1}, cover(circle(u, v, 0.5f, 0.36f, 0.055f)));
    p.over({0.25f, 0.18f, 0.08f, 1}, cover(box(u, v, 0.5f, 0.26f, 0.025f, 0.07f)));
    return p.c;
}

Color speaker(float u, float v) {
    Canvas p;
    const Color white{1, 1, 1, 1};
    p.over(white, cover(box(u, v, 0.24f, 0.5f, 0.08f, 0.12f, 0.02f)));
    // The cone widens from the box to the right.
    float cone = std::max(box(u, v, 0.4f, 0.5f, 0.1f, 0.3f), std::fabs(v - 0.5f) - (0.12f + (u - 0.3f) * 1.3f));
    p.over(white, cover(cone));
    for (float r : {0.2f, 0.32f}) {
        // A band 0.06 wide, kept only right of u = 0.56. The next line also trims it above and
        // below, in proportion to its radius.
        float arc = std::max(std::fabs(circle(u, v, 0.5f, 0.5f, r)) - 0.03f, 0.56f - u);
        p.over(white, cover(std::max(arc, std::fabs(v - 0.5f) - r * 0.8f)));
    }
    return p.c;
}

Color gear(float u, float v) {
    Canvas p;
    float a = std::atan2(v - 0.5f, u - 0.5f);
    // cos(a * 8) peaks eight times a turn, giving eight teeth. The radius jumps between 0.32 and
    // 0.4, and the negated circle cuts a transparent hole in the middle.
    float teeth = std::cos(a * 8) > 0.2f ? 0.4f : 0.32f;
    float outer = circle(u, v, 0.5f, 0.5f, teeth);
    p.over({1, 1, 1, 1}, cover(std::max(outer, -circle(u, v, 0.5f, 0.5f, 0.13f))));
    return p.c;
}

Color coin(float u, float v) {
    Canvas p;
    const Color gold{1.0f, 0.8f, 0.2f, 1};
    // The darker disc sits lower than the bright one, so it shows mainly as a thick edge at the
    // bottom, from v = 0.05 to 0.12.
    p.over(shade(gold, 0.7f), cover(circle(u, v, 0.5f, 0.47f, 0.42f)));
    p.over(gold, cover(circle(u, v, 0.5f, 0.52f, 0.4f)));
    p.over(shade(gold, 0.85f), cover(std::fabs(circle(u, v, 0.5f, 0.52f, 0.3f)) - 0.025f));
    p.over(shade(gold, 0.75f), cover(box(u, v, 0.5f, 0.52f, 0.05f, 0.16f, 0.02f)));
    return p.c;
}

Color star(float u, float v) {
    Canvas p;
    float x = u - 0.5f, y = v - 0.47f;
    // Folded onto half an arm: phi is 0 along a point and half an arm in a notch.
    const float arm = 2 * kPi / 5;
    // Measured clockwise from the top, with a full turn added because fmod would keep a negative
    // sign. With arms of 72 degrees, a = 70 becomes |70 - 36| = 34, then 36 - 34 = 2: two degrees
    // from the next point.
    float a = std::fmod(std::atan2(x, y) + 2 * kPi, arm);
    float phi = std::fabs(a - arm / 2);
    phi = arm / 2 - phi;
    float r = std::hypot(x, y);
    float px = r * std::cos(phi), py = r * std::sin(phi);
    // The edge from the point's tip to the notch, its normal turned outwards.
    const float tipX = 0.44f, notchX = 0.19f * std::cos(arm / 2), notchY = 0.19f * std::sin(arm / 2);
    float ex = notchX - tipX, ey = notchY, len = std::hypot(ex, ey);
    // Cross product with the edge divided by its length, which is the distance to the edge's line.
    // At the star's centre it is about -0.16, so negative is inside.
    float d = ((px - tipX) * ey - py * ex) / len;
    p.over({1.0f, 0.84f, 0.25f, 1}, cover(d));
    return p.c;
}

struct Picture {
    const char* name;
    Color (*pixel)(float u, float v);
};

const Picture kPictures[] = {{"crop_wheat", wheat}, {"crop_cotton", cotton}, {"crop_rice", rice},
                             {"crop_soyabean", soyabean}, {"crop_sunflower", sunflower}, {"crop_corn", corn},
                             {"lock", lock}, {"speaker", speaker}, {"gear", gear},
                             {"coin", coin}, {"star", star}};

bool defineAll() {
    bool all = true;
    for (const Picture& p : kPictures) {
        auto pixel = p.pixel;
        // define stands before && so that one failure does not skip the remaining pictures. The
        // lambdas copy the function pointer, as the local pixel ends with each pass of the loop.
        all = Textures::define(p.name, [pixel] {
                  return Textures::paint(kSize, [pixel](float u, float v, int, int) { return pixel(u, v); });
              }) && all;
    }
    return all;
}

// Exists for its initialiser, which runs defineAll; the value itself is not read here.
[[maybe_unused]] const bool registered = defineAll();

}  // namespace

// Built on the first call, in table order, and kept for the rest of the run, so callers may hold
// the reference.
const std::vector<std::string>& MenuPictures::names() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> n;
        for (const Picture& p : kPictures) n.push_back(p.name);
        return n;
    }();
    return all;
}

}  // namespace tillmark
