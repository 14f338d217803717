/*
 * Turns the running scene into the flat, ground-plane measures that driving needs, and screen
 * controls into points to press. Walks over the engine's objects share one helper that passes over
 * inactive and dying ones, and find() applies the same test to named controls. Nothing is cached,
 * so each answer describes the scene at the time of the call. What is absent comes back as null,
 * an empty optional or list, or a default number.
 */
#include "autopilot/scene_reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/ads/ad_services.hpp"
#include "platform/engine/screen.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/animation.hpp"

namespace tillmark::autopilot {

namespace {

constexpr float kStepHeight = 0.3f;    // what a wheel rolls over
constexpr float kVehicleHeight = 4.0f;  // what it drives under

bool live(const GameObject& o) { return o.activeInHierarchy() && !o.pendingDestroy(); }

// The eight corners of a box collider in world space.
std::array<Vec3, 8> corners(const GameObject& o, Vec3 center, Vec3 size) {
    std::array<Vec3, 8> out;
    // The bits of i pick the side on each axis: 5 is binary 101, so +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        Vec3 local{center.x + size.x * ((i & 1) ? 0.5f : -0.5f), center.y + size.y * ((i & 2) ? 0.5f : -0.5f),
                   center.z + size.z * ((i & 4) ? 0.5f : -0.5f)};
        out[static_cast<std::size_t>(i)] = o.transform().transformPoint(local);
    }
    return out;
}

GroundBox floorOf(const GameObject& o) {
    const Transform& t = o.transform();
    float heading = headingOf(ground(t.forward()));
    if (const auto* box = o.getComponent<BoxCollider>()) {
        // A mirrored object has a negative scale, hence the absolute values below: size 4 at scale
        // -1.5 gives a half width of 3.
        Vec3 s = t.lossyScale();
        return {ground(t.transformPoint(box->center)),
                {std::fabs(box->size.x * s.x) / 2, std::fabs(box->size.z * s.z) / 2},
                heading};
    }
    // Without a box collider, a square of 2 m a side around the object stands in.
    return {ground(t.position()), {1, 1}, heading};
}

// A return in f ends only that object's visit, not the walk, so callers that want the first match
// must test for it themselves.
void each(const Engine& engine, auto&& f) {
    for (const auto& o : engine.objects())
        if (live(*o)) f(*o);
}

}  // namespace

bool SceneReader::partOf(const GameObject& o, const GameObject& root) const {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

// The first match in the engine's order wins; tagged objects without a Rigidbody of their own are
// passed over.
GameObject* SceneReader::vehicle() const {
    GameObject* found = nullptr;
    each(engine_, [&](GameObject& o) {
        if (!found && o.compareTag(names_.vehicleTag) && o.getComponent<Rigidbody>()) found = &o;
    });
    return found;
}

Pose SceneReader::pose(const GameObject& v) const {
    return {ground(v.transform().position()), headingOf(ground(v.transform().forward()))};
}

float SceneReader::forwardSpeed(const GameObject& v) const {
    const auto* body = v.getComponent<Rigidbody>();
    // Only the velocity's share along the nose counts, so sliding sideways adds nothing.
    return body ? Vec3::dot(body->velocity(), v.transform().forward()) : 0.0f;
}

// A wheel counts as front when it is mounted ahead of the vehicle's origin. The angles are
// averaged because the left and right wheels may differ: 20 and 24 give 22.
std::optional<float> SceneReader::frontSteer(const GameObject& v) const {
    float sum = 0;
    int n = 0;
    each(engine_, [&](GameObject& o) {
        if (!partOf(o, v)) return;
        if (const auto* w = o.getComponent<WheelCollider>();
            w && v.transform().inverseTransformPoint(o.transform().position()).z > 0) {
            sum += w->steerAngle;
            ++n;
        }
    });
    if (n == 0) return std::nullopt;
    return sum / static_cast<float>(n);
}

VehicleBuild SceneReader::build(const GameObject& v) const {
    VehicleBuild b;
    float front = 0, rear = 0, lowest = INFINITY;
    int nf = 0, nr = 0;
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    each(engine_, [&](GameObject& o) {
        if (!partOf(o, v)) return;
        if (const auto* w = o.getComponent<WheelCollider>()) {
            Vec3 mount = o.transform().position();
            float z = v.transform().inverseTransformPoint(mount).z;
            (z > 0 ? front : rear) += z;
            ++(z > 0 ? nf : nr);
            // The wheel's lowest point with its suspension fully extended: a mount at 1.2 with
            // radius 0.6 and travel 0.2 gives 0.4.
            lowest = std::min(lowest, mount.y - w->radius - w->suspensionDistance);
        }
        for (const auto& c : o.components()) {
            const auto* box = dynamic_cast<const BoxCollider*>(c.get());
            // Triggers are not solid and would widen the body; tool() reads those instead.
            if (!box || !box->enabled() || box->isTrigger) continue;
            for (Vec3 p : corners(o, box->center, box->size)) {
                // Measured in the vehicle's own axes, so the extents do not change with its
                // heading. The length, z, goes into the y of the Vec2.
                Vec3 l = v.transform().inverseTransformPoint(p);
                lo = {std::min(lo.x, l.x), std::min(lo.y, l.z)};
                hi = {std::max(hi.x, l.x), std::max(hi.y, l.z)};
            }
        }
    });
    // Mean mounts at 1.4 and -1.1 make 2.5. Without wheels on both sides of the origin the default
    // wheelbase stays.
    if (nf > 0 && nr > 0) b.wheelbase = front / static_cast<float>(nf) - rear / static_cast<float>(nr);
    // Bounds still infinite, with lo above hi, mean that no solid box was seen, and the defaults
    // stay.
    if (lo.x <= hi.x) {
        b.bodyHalf = {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2};
        b.bodyCenter = (hi.y + lo.y) / 2;
    }
    b.groundHeight = lowest < INFINITY ? lowest : v.transform().position().y;
    return b;
}

// The widest enabled trigger box on the vehicle is taken as the tool; of equal widths the first
// found stays.
std::optional<ToolReach> SceneReader::tool(const GameObject& v) const {
    std::optional<ToolReach> widest;
    each(engine_, [&](GameObject& o) {
        if (!partOf(o, v)) return;
        const auto* box = o.getComponent<BoxCollider>();
        if (!box || !box->enabled() || !box->isTrigger) return;
        float width = std::fabs(box->size.x * o.transform().lossyScale().x);
        if (widest && widest->width >= width) return;
        widest = ToolReach{width, v.transform().inverseTransformPoint(o.transform().transformPoint(box->center)).z};
    });
    return widest;
}

std::vector<Volume> SceneReader::volumes(const std::string& tag) const {
    std::vector<Volume> out;
    each(engine_, [&](GameObject& o) {
        if (o.compareTag(tag)) out.push_back({floorOf(o), &o});
    });
    return out;
}

// Grouped by tag in the order of routeTags, not by place along the route.
std::vector<Volume> SceneReader::route() const {
    std::vector<Volume> out;
    for (const std::string& tag : names_.routeTags) {
        auto v = volumes(tag);
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

std::optional<Volume> SceneReader::thresher() const {
    std::optional<Volume> found;
    each(engine_, [&](GameObject& o) {
        if (!found && o.getComponent(names_.thresherScript)) found = Volume{floorOf(o), &o};
    });
    return found;
}

bool SceneReader::standing(const GameObject& o, const GameObject* vehicle) const {
    if (std::find(names_.cellTags.begin(), names_.cellTags.end(), o.tag()) == names_.cellTags.end()) return false;
    // What the vehicle carries (a tool tagged like the soil) is no cell.
    if (vehicle && partOf(o, *vehicle)) return false;
    // A worked cell is gone, or keeps its place with its collider switched off.
    const auto* c = o.getComponent<Collider>();
    return c && c->enabled();
}

std::vector<Vec2> SceneReader::standingCells() const {
    std::vector<Vec2> out;
    // Looked up once for the whole walk; without a vehicle, no cell is ruled out as carried.
    const GameObject* v = vehicle();
    each(engine_, [&](GameObject& o) {
        if (standing(o, v)) out.push_back(ground(o.transform().position()));
    });
    return out;
}

float SceneReader::cellHalf() const {
    // The middle of the cells' sizes, so that one odd cell does not count.
    std::vector<float> halves;
    const GameObject* v = vehicle();
    each(engine_, [&](GameObject& o) {
        if (!standing(o, v)) return;
        if (const auto* box = o.getComponent<BoxCollider>()) {
            Vec3 s = o.transform().lossyScale();
            halves.push_back(std::min(std::fabs(box->size.x * s.x), std::fabs(box->size.z * s.z)) / 2);
        }
    });
    if (halves.empty()) return 0;
    // nth_element puts just the middle value in place, without a full sort. An even count gives
    // the upper of the two: 0.4, 0.5, 0.6 and 3 give 0.6. The empty case must return first, as
    // there would be no element to read.
    std::nth_element(halves.begin(), halves.begin() + static_cast<long>(halves.size() / 2), halves.end());
    return halves[halves.size() / 2];
}

// Each collider gives its own outline on the ground, with a radius around it for round shapes. The
// vehicle's clearance is not included; it is added when the map is blocked.
std::vector<Obstacle> SceneReader::obstacles(const GameObject& v, Vec2 min, Vec2 max) const {
    const float floor = build(v).groundHeight;
    std::vector<Obstacle> out;
    each(engine_, [&](GameObject& o) {
        // Parts that move (a gate's barrier, anything on a body) are not scenery.
        if (partOf(o, v) || o.getComponent<Animator>()) return;
        for (const auto& c : o.components()) {
            const auto* shape = dynamic_cast<const ShapeCollider*>(c.get());
            if (!shape || !shape->enabled() || shape->isTrigger || shape->attachedRigidbody()) continue;
            std::vector<Vec3> points;
            float radius = 0;
            Vec3 scale = o.transform().lossyScale();
            if (const auto* box = dynamic_cast<const BoxCollider*>(shape)) {
                auto cs = corners(o, box->center, box->size);
                points.assign(cs.begin(), cs.end());
            } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(shape); mesh && mesh->mesh == "box") {
                auto cs = corners(o, mesh->center, mesh->size);
                points.assign(cs.begin(), cs.end());
            } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(shape)) {
                radius = sphere->radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
                Vec3 p = o.transform().transformPoint(sphere->center);
                // The two poles carry the height for the test below; on the ground they coincide,
                // and the radius gives the width.
                points = {p + Vec3{0, radius, 0}, p - Vec3{0, radius, 0}};
            } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(shape)) {
                radius = capsule->radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
                Vec3 axis{capsule->direction == 0 ? 1.0f : 0.0f, capsule->direction == 1 ? 1.0f : 0.0f,
                          capsule->direction == 2 ? 1.0f : 0.0f};
                // The height includes the round caps: height 2 and radius 0.5 leave 0.5 from the
                // middle to each cap's centre. A capsule too short for its caps becomes a sphere.
                float half = std::max(0.0f, capsule->height / 2 - capsule->radius);
                Vec3 a = o.transform().transformPoint(capsule->center + axis * half);
                Vec3 b = o.transform().transformPoint(capsule->center - axis * half);
                points = {a + Vec3{0, radius, 0}, a - Vec3{0, radius, 0}, b + Vec3{0, radius, 0},
                          b - Vec3{0, radius, 0}};
            } else {
                continue;  // the ground's plane, and meshes made in code, are driven on
            }
            float top = -INFINITY, bottom = INFINITY;
            std::vector<Vec2> outline;
            for (Vec3 p : points) {
                top = std::max(top, p.y);
                bottom = std::min(bottom, p.y);
                outline.push_back(ground(p));
            }
            // With the floor at 0, a kerb topping out at 0.2 is rolled over and a beam whose
            // underside is at 4.5 is driven under, so neither counts.
            if (top < floor + kStepHeight || bottom > floor + kVehicleHeight) continue;
            outline = convexHull(outline);
            Vec2 lo = outline[0], hi = outline[0];
            for (Vec2 p : outline) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
            // Bounds widened by the radius are compared with the window; an outline that reaches
            // into it is kept whole, not clipped.
            if (hi.x + radius < min.x || lo.x - radius > max.x || hi.y + radius < min.y || lo.y - radius > max.y)
                continue;
            out.push_back({std::move(outline), radius});
        }
    });
    return out;
}

// A leading slash asks for a full path, anything else for a name.
GameObject* SceneReader::find(const std::string& nameOrPath) const {
    GameObject* o = nameOrPath.starts_with("/") ? engine_.findPath(nameOrPath) : engine_.find(nameOrPath);
    return o && live(*o) ? o : nullptr;
}

// No live() test here, unlike find(), so a hidden object can count as well.
bool SceneReader::exists(const std::string& path) const { return engine_.findPath(path) != nullptr; }

std::optional<ScreenRect> SceneReader::rect(const std::string& nameOrPath) const {
    GameObject* o = find(nameOrPath);
    if (!o) return std::nullopt;
    return Canvas::screenRect(*o);
}

std::optional<Vec2> SceneReader::pressPoint(const std::string& nameOrPath) const {
    GameObject* o = find(nameOrPath);
    if (!o) return std::nullopt;
    if (const auto* b = o->getComponent<Button>(); b && !b->interactable) return std::nullopt;
    Vec2 p = Canvas::screenRect(*o).center();
    // A finger reaches only what is on top there.
    GameObject* hit = Canvas::hitTest(engine_, p);
    // The topmost hit may be a child of the control, such as its label, which still counts. Only
    // the centre is tested, so a control covered just there gives nothing.
    if (!hit || !partOf(*hit, *o)) return std::nullopt;
    return p;
}

std::optional<float> SceneReader::wheelPicture() const {
    GameObject* o = find(names_.steeringWheel);
    if (!o) return std::nullopt;
    // The picture turns clockwise by the wheel's angle: its own Z rotation is the opposite.
    return wrap360(-o->transform().localEulerAngles().z);
}

std::optional<int> SceneReader::secondsLeft() const {
    GameObject* o = find(names_.timer);
    const Text* t = o ? o->getComponent<Text>() : nullptr;
    if (!t) return std::nullopt;
    // "Timer:MM:SS": the last two numbers.
    const std::string& s = t->text;
    std::size_t colon = s.rfind(':');
    // A colon at 0 has no minutes before it, and colon - 1 below would wrap round.
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    // In "Timer:04:35" the last colon is at 8 and the one before at 5, so the minutes start at 6
    // and the result is 4 x 60 + 35 = 275. With a single colon they start at 0.
    std::size_t before = s.rfind(':', colon - 1);
    std::size_t from = before == std::string::npos ? 0 : before + 1;
    int minutes = 0, seconds = 0;
    auto m = std::from_chars(s.data() + from, s.data() + colon, minutes);
    auto sec = std::from_chars(s.data() + colon + 1, s.data() + s.size(), seconds);
    // Each number must fill its whole part, so "35s" or an empty part gives nothing instead of a
    // wrong time.
    if (m.ec != std::errc() || m.ptr != s.data() + colon || sec.ec != std::errc() || sec.ptr != s.data() + s.size())
        return std::nullopt;
    return minutes * 60 + seconds;
}

bool SceneReader::advertShowing() const {
    AdServices* ads = AdServices::of(engine_);
    return ads && ads->overlay().showing();
}

std::optional<Vec2> SceneReader::advertClose() const {
    AdServices* ads = AdServices::of(engine_);
    if (!ads || !ads->overlay().state().closeShown) return std::nullopt;
    GuiRect r = ads->overlay().closeButton();
    // The button's y runs down from the top, the result's up from the bottom: on a screen 1080
    // high, y 20 and height 40 give 1040.
    return Vec2{r.x + r.width / 2, static_cast<float>(Screen::height()) - (r.y + r.height / 2)};
}

}  // namespace tillmark::autopilot
