// The garage's twenty paints ("paint0" .. "paint19") and ten decals ("decal0"
// .. "decal9"), drawn in code. Paints fill a whole face of a part; decals are
// pictures on a clear ground.
#include <cmath>

#include "platform/render/texture.hpp"

namespace tillmark {

namespace {

// The chequers, noise cells and grain are measured in pixels, so another size changes how many of
// them fit on a face, while shapes given in u and v scale with it.
constexpr int kPaintSize = 128;
constexpr int kDecalSize = 128;

// A repeatable hash, not a random source: the same x, y and seed give the same value each time, so
// a paint looks the same whenever it is drawn. The sums are unsigned and may wrap freely, which
// signed integers may not. Keeping the low 16 bits and dividing by 65535 gives 0 to 1, both ends
// included.
float noise(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Smooth value noise over a lattice of `cell` pixels, 0..1.
float smoothNoise(float x, float y, float cell, int seed) {
    // Finds the lattice cell and the place inside it. floor is used because a plain cast rounds
    // towards zero and would fold the cells on either side of 0 together.
    const float fx = x / cell, fy = y / cell;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    // Eases the position so its slope is 0 at both ends of a cell, which hides the lattice lines:
    // 0.25 becomes 0.0625 * 2.5 = 0.156, while 0, 0.5 and 1 stay put.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = noise(ix, iy, seed), b = noise(ix + 1, iy, seed), c = noise(ix, iy + 1, seed),
                d = noise(ix + 1, iy + 1, seed);
    // Blends a to b and c to d along x, then between those two results along y. The result is a
    // weighted mean of four values in 0..1, so it stays in that range.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Blends all four channels, alpha included; t = 0 gives a and t = 1 gives b. There is no clamp
// here, so callers keep t within 0..1.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A little grain and a soft sheen from the top, so paint reads as paint.
Color finish(Color c, float v, int x, int y) {
    // The factor runs from 0.94 to 1.08 for v in 0..1. The cap at 1 matters for light paints: the
    // white's 0.94 times 1.08 would be 1.015. Alpha is set to 1, so paints come out opaque.
    const float k = 0.94f + 0.06f * noise(x, y, 7) + 0.08f * v;
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), 1};
}

constexpr Color kRed{0.78f, 0.1f, 0.07f, 1}, kGreen{0.12f, 0.52f, 0.18f, 1}, kYellow{0.96f, 0.78f, 0.1f, 1},
    kBlue{0.12f, 0.38f, 0.8f, 1}, kOrange{0.95f, 0.45f, 0.08f, 1}, kWhite{0.94f, 0.94f, 0.92f, 1},
    kGraphite{0.2f, 0.21f, 0.23f, 1}, kSilver{0.72f, 0.74f, 0.78f, 1}, kBlack{0.05f, 0.05f, 0.06f, 1},
    kPurple{0.45f, 0.16f, 0.6f, 1};

// Gives the bare colour of paint p at one pixel; defineAll passes it through finish. u and v place
// shapes on the face, with v growing upwards, while x and y feed the noise and the chequers. The
// numbers run 0 to 19, so the default stands for 19.
Color paintPixel(int p, float u, float v, int x, int y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    switch (p) {
        case 0: return kRed;
        case 1: return kGreen;
        case 2: return kYellow;
        case 3: return kBlue;
        case 4: return kOrange;
        case 5: return kWhite;
        case 6: return kGraphite;
        case 7: return v > 0.45f ? kRed : kWhite;      // two-tone, light below
        case 8: return v > 0.5f ? kYellow : kGreen;
        case 9: return v > 0.55f ? kSilver : kBlue;
        case 10: {  // twin racing stripes down the middle
            // Distance from the middle line, so one test draws both stripes: u from 0.34 to 0.44
            // and from 0.56 to 0.66, with a white gap between them.
            const float d = std::fabs(u - 0.5f);
            return d > 0.06f && d < 0.16f ? kBlue : kWhite;
        }
        // Eight repeats up the face, each 16 pixels high at size 128, with the lowest 12 percent
        // black: a line just under 2 pixels thick.
        case 11: return std::fmod(v * 8.0f, 1.0f) < 0.12f ? kBlack : kRed;  // pinstripes
        // Squares of 16 pixels, eight to a side. Pixel (0, 0) gives an even sum and is yellow;
        // (16, 0) gives 1 and is black.
        case 12: return ((x / 16 + y / 16) % 2) ? kBlack : kYellow;         // chequers
        case 13: {  // woodland camouflage
            // Broad patches plus finer detail. The weights add up to 1, so n stays within 0..1,
            // and the two seeds differ so that the layers do not line up. The limits below must
            // stay in rising order, as each test relies on the earlier ones having returned.
            const float n = smoothNoise(fx, fy, 22, 11) * 0.6f + smoothNoise(fx, fy, 9, 12) * 0.4f;
            if (n < 0.38f) return {0.2f, 0.25f, 0.12f, 1};
            if (n < 0.55f) return {0.36f, 0.42f, 0.2f, 1};
            if (n < 0.7f) return {0.42f, 0.3f, 0.17f, 1};
            return {0.1f, 0.11f, 0.08f, 1};
        }
        case 14: {  // desert camouflage
            // Wider cells than the woodland paint, and more weight on the coarse layer, give
            // larger and plainer patches.
            const float n = smoothNoise(fx, fy, 26, 21) * 0.7f + smoothNoise(fx, fy, 10, 22) * 0.3f;
            if (n < 0.42f) return {0.84f, 0.74f, 0.52f, 1};
            if (n < 0.62f) return {0.7f, 0.55f, 0.34f, 1};
            return {0.5f, 0.38f, 0.24f, 1};
        }
        case 15: {  // flames licking up from the bottom on black
            // Height of the flames in this column: six waves across the face, each swinging by
            // 0.108 to 0.18 around 0.35. The noise gets a fixed y of 0 so the edge depends on the
            // column alone; with the real y, one column could cross it several times.
            const float lick = 0.35f + 0.18f * std::sin(u * 6 * 2 * kPi) * (0.6f + 0.4f * smoothNoise(fx, 0, 10, 31));
            if (v < lick - 0.12f) return kYellow;
            if (v < lick) return kOrange;
            if (v < lick + 0.04f) return {0.75f, 0.12f, 0.04f, 1};
            return kBlack;
        }
        case 16: {  // tiger stripes
            // Seven stripes across, pushed sideways by up to 0.6 of a stripe as v rises, which
            // bends them. A sine is above 0.55 for about 31 percent of its turn, so black takes a
            // little under a third.
            const float w = std::sin((u * 7 + 0.6f * std::sin(v * 9)) * 2 * kPi);
            return w > 0.55f ? kBlack : kOrange;
        }
        case 17: return smoothNoise(fx, fy, 18, 41) > 0.64f ? kBlack : kWhite;  // cow print
        case 18: {  // weathered: old paint worn through to rust
            // The smooth part makes patches and the per-pixel part roughens their edges. Old paint
            // is pure up to n = 0.35 and rust is complete from about 0.68; n = 0.5 gives 0.45 of
            // the way.
            const float n = smoothNoise(fx, fy, 14, 51) * 0.7f + noise(x, y, 52) * 0.3f;
            return mix(Color{0.55f, 0.6f, 0.45f, 1}, Color{0.52f, 0.26f, 0.1f, 1}, std::clamp((n - 0.35f) * 3, 0.0f, 1.0f));
        }
        default:  // candy purple with a metal flake
            // The blend reaches at most 0.45, so the purple stays the stronger colour. The noise
            // changes from pixel to pixel, which makes the flake.
            return mix(kPurple, Color{0.8f, 0.55f, 0.95f, 1}, 0.25f * v + 0.2f * noise(x, y, 61));
    }
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Soft inside of a shape from a signed distance (negative inside), in uv units.
float inside(float sd) { return clamp01(0.5f - sd * kDecalSize * 0.5f); }

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // Position of the nearest point along the segment, held to its ends, so taking a radius off
    // the distance gives a bar with round ends. The two ends must differ, or this divides by zero.
    const float t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    return std::hypot(px - ax - dx * t, py - ay - dy * t);
}

// Signed distance to a polygon (points in order), by crossing count and edges.
template <std::size_t N>
float polygon(float px, float py, const float (&pts)[N][2]) {
    float d = 1e9f;
    bool in = false;
    // j trails i and starts at the last point, so the edge that closes the outline is counted too.
    for (std::size_t i = 0, j = N - 1; i < N; j = i++) {
        d = std::min(d, segmentDistance(px, py, pts[j][0], pts[j][1], pts[i][0], pts[i][1]));
        // Counts an edge if its ends lie on different sides of py, with a point exactly at py
        // taken as not above. A corner shared by two edges is therefore not counted twice as the
        // outline passes through it, and level edges are skipped, which keeps the division below
        // from being by zero.
        if ((pts[i][1] > py) != (pts[j][1] > py) &&
            px < (pts[j][0] - pts[i][0]) * (py - pts[i][1]) / (pts[j][1] - pts[i][1]) + pts[i][0])
            in = !in;
    }
    return in ? -d : d;
}

// A picture: colour and coverage at (u, v).
struct Ink {
    // Its alpha goes unused: defineAll writes cover in its place.
    Color color;
    float cover;
};

Ink decalPixel(int k, float u, float v) {
    // Moves the origin to the middle of the picture, so cx and cy run from -0.5 to 0.5, and r and
    // a are the distance and angle from there.
    const float cx = u - 0.5f, cy = v - 0.5f;
    const float r = std::hypot(cx, cy), a = std::atan2(cy, cx);
    switch (k) {
        case 0: {  // a gold star in a dark ring
            // The outline's radius swings between 0.34 at the five tips and 0.10 in the notches;
            // taking a quarter turn off the angle puts one tip straight up. The ring starts at
            // 0.39, so the star does not touch it.
            const float star = 0.22f + 0.12f * std::cos(5 * (a - kPi / 2));
            const float ring = std::fabs(r - 0.43f) - 0.04f;
            if (inside(ring) > 0) return {{0.1f, 0.1f, 0.12f, 1}, inside(ring)};
            return {{1, 0.8f, 0.15f, 1}, inside(r - star)};
        }
        case 1: {  // lightning bolt
            const float bolt[][2] = {{0.58f, 0.95f}, {0.25f, 0.48f}, {0.47f, 0.48f}, {0.36f, 0.05f},
                                     {0.76f, 0.58f}, {0.54f, 0.58f}};
            return {{1, 0.9f, 0.1f, 1}, inside(polygon(u, v, bolt))};
        }
        case 2: {  // wheat sheaf: ears on stalks
            float cover = 0;
            for (int s = -2; s <= 2; ++s) {
                const float sx = 0.5f + 0.09f * static_cast<float>(s);
                const float lean = 0.1f * static_cast<float>(s);
                // Five stalks fan out from one foot at (0.5, 0.08). Their tops lie 0.19 apart, so
                // the outermost end at u = 0.12 and u = 0.88.
                const float stalk = segmentDistance(u, v, 0.5f, 0.08f, sx + lean, 0.6f) - 0.012f;
                // Squeezing the height by 2.6 turns a circle into an upright ear, 0.05 to each
                // side and 0.13 up and down.
                const float ex = u - (sx + lean * 1.25f), ey = (v - 0.74f) / 2.6f;
                const float ear = std::hypot(ex, ey) - 0.05f;
                cover = std::max(cover, std::max(inside(stalk), inside(ear)));
            }
            const float band = std::max(std::fabs(v - 0.3f) - 0.025f, std::fabs(u - 0.5f) - 0.12f);
            if (inside(band) > 0.5f) return {{0.55f, 0.25f, 0.08f, 1}, 1};
            return {{0.95f, 0.75f, 0.25f, 1}, cover};
        }
        case 3: {  // sun with rays
            // The cosine is positive twelve times around, which gives twelve rays reaching 0.39,
            // with the spaces between them filled out to 0.3. The r > 0.24 test further down
            // leaves a thin clear line around the disc.
            const float rays = r - (0.3f + 0.09f * (std::cos(12 * a) > 0 ? 1.0f : 0.0f)) ;
            if (inside(r - 0.22f) > 0) return {{1, 0.62f, 0.05f, 1}, 1};
            return {{1, 0.85f, 0.2f, 1}, inside(rays) * (r > 0.24f ? 1.0f : 0.0f)};
        }
        case 4: {  // leaf with its vein
            // Turns the axes by 45 degrees, so the leaf lies from top left to bottom right with lx
            // along its length.
            const float lx = cx * 0.7071f - cy * 0.7071f, ly = cx * 0.7071f + cy * 0.7071f;
            // This is 0 on the outline and -1 in the middle, not a distance in uv units. Across
            // the flat sides it climbs about 5 per unit, so dividing by 6 brings it close to the
            // scale inside() expects.
            const float leaf = std::hypot(lx / 0.42f, ly / 0.2f) - 1;
            const float vein = std::fabs(ly) - 0.008f;
            if (inside(leaf / 6) > 0 && inside(vein) > 0.5f && std::fabs(lx) < 0.38f) return {{0.1f, 0.3f, 0.08f, 1}, 1};
            return {{0.3f, 0.72f, 0.2f, 1}, inside(leaf / 6)};
        }
        case 5: {  // horseshoe
            const float ring = std::fabs(r - 0.3f) - 0.08f;
            // Cuts the gap at the foot of the ring, 0.32 wide, by multiplying the cover with 0.
            const float open = cy < -0.05f && std::fabs(cx) < 0.16f ? 1.0f : 0.0f;
            return {{0.75f, 0.77f, 0.8f, 1}, inside(ring) * (1 - open)};
        }
        case 6: {  // chequered flag on a pole
            const float pole = segmentDistance(u, v, 0.22f, 0.06f, 0.22f, 0.92f) - 0.02f;
            if (inside(pole) > 0.5f) return {{0.25f, 0.2f, 0.15f, 1}, inside(pole)};
            // The wave is 0 at u = 0.24, where the cloth meets the pole, so the flag does not come
            // loose from it.
            const float wave = 0.04f * std::sin((u - 0.24f) * 9);
            const float fv = v - wave;
            if (u > 0.24f && u < 0.88f && fv > 0.52f && fv < 0.9f) {
                // Squares 0.08 wide and 0.095 high give eight columns and four rows. The row is
                // taken from fv, so the squares ride the wave with the cloth.
                const bool dark = (static_cast<int>((u - 0.24f) / 0.08f) + static_cast<int>((fv - 0.52f) / 0.095f)) % 2;
                return {dark ? Color{0.05f, 0.05f, 0.05f, 1} : Color{1, 1, 1, 1}, 1};
            }
            return {{0, 0, 0, 1}, 0};
        }
        case 7: {  // a flame
            // Half the flame's width: it narrows to nothing towards the top, and the sine makes it
            // swell and shrink on the way.
            const float w = 0.2f * (1 - v) * (0.8f + 0.2f * std::sin(v * 14));
            const float body = std::fabs(cx + 0.06f * std::sin(v * 9)) - w;
            if (v < 0.08f || v > 0.95f) return {{0, 0, 0, 1}, 0};
            const float core = std::fabs(cx + 0.06f * std::sin(v * 9)) - w * 0.45f;
            if (inside(core) > 0.5f && v < 0.6f) return {{1, 0.9f, 0.2f, 1}, 1};
            return {{0.95f, 0.35f, 0.05f, 1}, inside(body)};
        }
        case 8: {  // heart
            const float hx = cx / 0.4f, hy = (cy + 0.08f) / 0.4f;
            // A curve formula that is negative inside the heart. It is no distance, so the cover
            // is a plain yes or no with a hard edge. The base of pow may be negative, which is
            // allowed because the exponent is a whole number.
            const float f = std::pow(hx * hx + hy * hy - 1, 3.0f) - hx * hx * hy * hy * hy;
            return {{0.85f, 0.1f, 0.2f, 1}, f < 0 ? 1.0f : 0.0f};
        }
        default: {  // paw print
            float cover = inside(std::hypot(cx / 1.15f, cy + 0.12f) - 0.16f);
            const float toes[][2] = {{-0.2f, 0.1f}, {-0.07f, 0.22f}, {0.07f, 0.22f}, {0.2f, 0.1f}};
            for (auto& t : toes) cover = std::max(cover, inside(std::hypot(cx - t[0], cy - t[1]) - 0.07f));
            return {{0.3f, 0.18f, 0.1f, 1}, cover};
        }
    }
}

// Registers a drawer under each name. The numbers are captured by value, so each drawer keeps its
// own after the loop has moved on.
bool defineAll() {
    for (int p = 0; p < 20; ++p)
        Textures::define("paint" + std::to_string(p), [p] {
            return Textures::paint(kPaintSize, [p](float u, float v, int x, int y) {
                return finish(paintPixel(p, u, v, x, y), v, x, y);
            });
        });
    for (int k = 0; k < 10; ++k)
        Textures::define("decal" + std::to_string(k), [k] {
            return Textures::paint(kDecalSize, [k](float u, float v, int, int) {
                Ink ink = decalPixel(k, u, v);
                // The cover becomes the alpha, which is what leaves the ground clear. Decals do
                // not go through finish, as that would make them opaque.
                return Color{ink.color.r, ink.color.g, ink.color.b, clamp01(ink.cover)};
            });
        });
    // The stage's edge lamps, lit and dark.
    Textures::define("lamp_on", [] {
        return Textures::paint(16, [](float u, float v, int, int) {
            const float d = std::hypot(u - 0.5f, v - 0.5f);
            // Pale in the middle and fully amber from a radius of 0.5; the corners lie further
            // out, at about 0.71, so the clamp is needed.
            return mix(Color{1, 0.95f, 0.7f, 1}, Color{1, 0.65f, 0.15f, 1}, clamp01(d * 2));
        });
    });
    Textures::define("lamp_off", [] {
        return Textures::paint(16, [](float, float, int, int) { return Color{0.32f, 0.26f, 0.18f, 1}; });
    });
    return true;
}

// Setting up this constant is what runs defineAll, at static initialisation. The value itself is
// not read, hence the attribute.
[[maybe_unused]] const bool defined = defineAll();

}  // namespace

}  // namespace tillmark
