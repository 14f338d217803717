/*
 * Turns a model name into geometry: the name is split into family and variant, looked up in one
 * table, and the family's own function fills the caller's MeshBuilder. The first half holds shape
 * helpers, which build in a handy local position and then move just the vertices added since a
 * mark. Helpers that change the builder's colour put the old one back. The second half gathers the
 * families once, on first use, and both the lookup and the list of names read that table.
 */
#include "platform/render/models.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/model_kit.hpp"

namespace tillmark {

namespace ModelKit {

namespace {
struct NamedColour {
    const char* name;
    Color colour;
};
// The five fixed colours have alpha 0, so they keep their look whatever the material. A row added
// here is both found by rimColour and listed by rimColourNames.
const NamedColour kRims[] = {{"paint", kPaint},
                             {"yellow", {0.95f, 0.72f, 0.1f, 0}},
                             {"red", {0.75f, 0.1f, 0.08f, 0}},
                             {"white", {0.9f, 0.9f, 0.88f, 0}},
                             {"grey", {0.5f, 0.51f, 0.53f, 0}},
                             {"green", {0.15f, 0.45f, 0.15f, 0}}};
}  // namespace

// The match is exact. On false, out keeps its earlier value.
bool rimColour(const std::string& name, Color& out) {
    for (const NamedColour& c : kRims)
        if (name == c.name) {
            out = c.colour;
            return true;
        }
    return false;
}

const std::vector<std::string>& rimColourNames() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        for (const NamedColour& c : kRims) v.push_back(c.name);
        return v;
    }();
    return all;
}

void bar(MeshBuilder& b, Vec3 a, Vec3 c, float radius, int segments) { b.tube({a, c}, radius, segments); }

// Turning -90 degrees about z carries the lathe's y axis onto +x, so a profile height h ends at
// centre.x + h.
void latheAlongX(MeshBuilder& b, const std::vector<Vec2>& profile, int segments, Vec3 centre) {
    std::size_t from = b.mark();
    b.lathe(profile, segments);
    b.place(from, {centre, Quat::angleAxis(-90, {0, 0, 1}), {1, 1, 1}});
}

void latheAlongZ(MeshBuilder& b, const std::vector<Vec2>& profile, int segments, Vec3 centre) {
    std::size_t from = b.mark();
    b.lathe(profile, segments);
    b.place(from, {centre, Quat::angleAxis(90, {1, 0, 0}), {1, 1, 1}});
}

void extrudeZ(MeshBuilder& b, const std::vector<Vec2>& section, float z0, float z1) {
    // Built along x with the section as (z, y), then turned a quarter about y:
    // (X, Y, Z) goes to (Z, Y, -X).
    std::size_t from = b.mark();
    // The bounds swap and change sign because the turn makes z = -x: for z0 = 1 and z1 = 3 the bar
    // is built from x = -3 to -1.
    b.extrudeX(section, -z1, -z0);
    b.place(from, {{}, Quat::angleAxis(90, {0, 1, 0}), {1, 1, 1}});
}

std::vector<Vec2> roundedRect(float cx, float cy, float w, float h, float radius, int steps) {
    // A radius over half the shorter side would make neighbouring corners cross: a 2 by 1
    // rectangle with radius 0.8 gets 0.5.
    float r = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    std::vector<Vec2> out;
    const Vec2 corners[4] = {{cx + w * 0.5f - r, cy + h * 0.5f - r}, {cx - w * 0.5f + r, cy + h * 0.5f - r},
                             {cx - w * 0.5f + r, cy - h * 0.5f + r}, {cx + w * 0.5f - r, cy - h * 0.5f + r}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= steps; ++i) {
            // Corner c covers the quarter turn starting at 90c degrees; with steps = 2 the second
            // corner has points at 90, 135 and 180. steps must be at least 1, as it divides.
            float a = (90.0f * static_cast<float>(c) + 90.0f * static_cast<float>(i) / static_cast<float>(steps)) * kDeg2Rad;
            out.push_back({corners[c].x + r * std::cos(a), corners[c].y + r * std::sin(a)});
        }
    return out;
}

// Runs along radius r1 from a0 to a1 and back along r0, so the two arcs join into one outline.
// Angles are in degrees and steps must be at least 1.
std::vector<Vec2> arcBand(float cz, float cy, float r0, float r1, float a0, float a1, int steps) {
    std::vector<Vec2> out;
    for (int i = 0; i <= steps; ++i) {
        float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps)) * kDeg2Rad;
        out.push_back({cz + r1 * std::cos(a), cy + r1 * std::sin(a)});
    }
    for (int i = steps; i >= 0; --i) {
        float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps)) * kDeg2Rad;
        out.push_back({cz + r0 * std::cos(a), cy + r0 * std::sin(a)});
    }
    return out;
}

void hoop(MeshBuilder& b, Vec3 centre, Vec3 axis, float radius, float barRadius, int steps) {
    axis = axis.normalized();
    // u and v span the hoop's plane. Crossing with y gives almost nothing for a near vertical
    // axis, so x takes its place there.
    Vec3 u = std::fabs(axis.y) < 0.9f ? Vec3::cross(axis, {0, 1, 0}).normalized() : Vec3::cross(axis, {1, 0, 0}).normalized();
    Vec3 v = Vec3::cross(axis, u);
    std::vector<Vec3> path;
    // Including i = steps repeats the first point, which closes the ring.
    for (int i = 0; i <= steps; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
        path.push_back(centre + (u * std::cos(a) + v * std::sin(a)) * radius);
    }
    b.tube(path, barRadius, 6);
}

void wheel(MeshBuilder& b, float diameter, float width, bool lugged, Color rim, int segments) {
    Color before = b.color();
    float r = diameter * 0.5f, h = width * 0.5f;
    float rimR = r * (lugged ? 0.6f : 0.55f);
    float body = lugged ? r * 0.94f : r;  // lugs stand on the carcass up to r
    // The tyre: sidewalls bulging out to rounded shoulders and the tread.
    b.setColor(kTyre);
    std::vector<Vec2> tyre = {{rimR, -h * 0.86f}, {body * 0.86f, -h},        {body * 0.96f, -h * 0.9f},
                              {body, -h * 0.7f},  {body, h * 0.7f},          {body * 0.96f, h * 0.9f},
                              {body * 0.86f, h},  {rimR, h * 0.86f}};
    if (!lugged) {
        // Two grooves round the tread of a steered front tyre.
        tyre = {{rimR, -h * 0.86f}, {r * 0.9f, -h},          {r, -h * 0.7f},       {r, -h * 0.3f},
                {r * 0.95f, -h * 0.24f}, {r * 0.95f, h * 0.24f}, {r, h * 0.3f},        {r, h * 0.7f},
                {r * 0.9f, h},      {rimR, h * 0.86f}};
    }
    latheAlongX(b, tyre, segments, {});
    if (lugged) {
        // Chevron lugs, the two halves offset by half a pitch.
        const int lugs = std::max(6, static_cast<int>(static_cast<float>(segments * 5 / 8) * std::min(b.detail, 1.0f)));
        // The box is twice lugH deep and centred on the carcass, so half of it is sunk in. The
        // other half ends 5 mm past r: for a 1.6 m wheel, 0.752 + 0.053 = 0.805 m.
        float lugH = r - body + 0.005f, lugLen = h * 1.15f, lugW = r * 0.11f;
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < lugs; ++i) {
                float a = (static_cast<float>(i) + (side ? 0.5f : 0.0f)) * 360.0f / lugs;
                float along = side ? 1.0f : -1.0f;
                std::size_t from = b.mark();
                b.box({}, {lugH * 2, lugLen, lugW});
                // Tilt the lug across the tread, then stand it on the carcass at angle a.
                Quat tilt = Quat::angleAxis(along * 28.0f, {1, 0, 0});
                Vec3 radial{std::cos(a * kDeg2Rad), 0, std::sin(a * kDeg2Rad)};
                Vec3 centre = radial * body + Vec3{0, along * h * 0.42f, 0};
                b.place(from, {centre, Quat::angleAxis(-a, {0, 1, 0}) * tilt, {1, 1, 1}});
                // Up to here the axle lies along y. This turn brings it onto x, as latheAlongX
                // does for the tyre, and must follow the placing above.
                b.place(from, {{}, Quat::angleAxis(-90, {0, 0, 1}), {1, 1, 1}});
            }
    }
    // The rim: a barrel inside the tyre and a dish with a hub on both faces.
    b.setColor(rim);
    int round = std::max(segments * 3 / 4, 8);
    latheAlongX(b, {{rimR * 1.02f, h * 0.86f}, {rimR, h * 0.8f}, {rimR, -h * 0.8f}, {rimR * 1.02f, -h * 0.86f}}, round, {});
    float dish = h * 0.25f, hubR = rimR * 0.38f, hubH = h * 0.75f;
    latheAlongX(b, {{0, -hubH}, {hubR, -hubH}, {hubR, -dish}, {rimR, -dish * 0.2f}, {rimR, dish * 0.2f}, {hubR, dish},
                    {hubR, hubH}, {0, hubH}},
                round, {});
    // Holes in the dish, so the turning shows.
    b.setColor(kDarkSteel);
    const int holes = 6;
    for (int i = 0; i < holes; ++i) {
        float a = static_cast<float>(i) * 2 * kPi / holes;
        Vec3 d{0, std::cos(a), std::sin(a)};
        bar(b, Vec3{-dish * 0.5f, 0, 0} + d * (rimR * 0.66f), Vec3{dish * 0.5f, 0, 0} + d * (rimR * 0.66f), rimR * 0.1f, 6);
    }
    b.setColor(before);
}

void lamp(MeshBuilder& b, Vec3 at, float radius, Color lens, bool back) {
    Color before = b.color();
    // The sign turns the lathe's +y to +z for a front lamp and to -z for a back one.
    float d = back ? -1.0f : 1.0f;
    b.setColor(kDarkSteel);
    std::size_t from = b.mark();
    b.lathe({{0, -radius * 0.9f}, {radius * 0.6f, -radius * 0.9f}, {radius * 1.1f, -radius * 0.2f}, {radius * 1.1f, 0}, {0, 0}}, 8);
    b.place(from, {at, Quat::angleAxis(d * 90, {1, 0, 0}), {1, 1, 1}});
    b.setColor(lens);
    // A fresh mark leaves the housing out of the next turn; with the old one it would be turned
    // twice.
    from = b.mark();
    b.lathe({{radius, 0}, {radius * 0.7f, radius * 0.25f}, {0, radius * 0.3f}}, 8);
    b.place(from, {at, Quat::angleAxis(d * 90, {1, 0, 0}), {1, 1, 1}});
    b.setColor(before);
}

// For a family without variants, so the variant argument is ignored. The uv projection follows
// make because it works on the vertices already built.
Family single(const std::string& name, void (*make)(MeshBuilder&)) {
    return {name, {}, [make](MeshBuilder& b, const std::string&) {
                make(b);
                b.projectUv();
            }};
}

}  // namespace ModelKit

namespace {

using ModelKit::Family;

// The order of the three sources becomes the order of names(). The vector does not change once
// made, so find can hand out pointers into it.
const std::vector<Family>& families() {
    static const std::vector<Family> all = [] {
        std::vector<Family> v;
        for (auto part : {ModelKit::vehicleFamilies, ModelKit::toolFamilies, ModelKit::farmFamilies})
            for (Family& f : part()) v.push_back(std::move(f));
        return v;
    }();
    return all;
}

// The family and the rest of the name after its first ':' ("" for none).
const Family* find(const std::string& name, std::string& variant) {
    // Only the first colon splits: "tractor_wheel:rear:yellow" gives the variant "rear:yellow",
    // which must match a listed variant as a whole.
    std::size_t colon = name.find(':');
    std::string family = name.substr(0, colon);
    variant = colon == std::string::npos ? "" : name.substr(colon + 1);
    for (const Family& f : families()) {
        if (f.name != family) continue;
        bool fits = f.variants.empty() ? variant.empty()
                                       : std::find(f.variants.begin(), f.variants.end(), variant) != f.variants.end();
        return fits ? &f : nullptr;
    }
    return nullptr;
}

}  // namespace

bool Models::known(const std::string& name) {
    std::string variant;
    return find(name, variant) != nullptr;
}

void Models::build(const std::string& name, MeshBuilder& into) {
    std::string variant;
    if (const Family* f = find(name, variant)) f->build(into, variant);
}

std::vector<std::string> Models::names() {
    std::vector<std::string> out;
    for (const Family& f : families()) {
        // A family with variants is listed only with them, since its bare name is not a model.
        if (f.variants.empty()) out.push_back(f.name);
        for (const std::string& v : f.variants) out.push_back(f.name + ":" + v);
    }
    return out;
}

}  // namespace tillmark
