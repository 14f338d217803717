/*
 * Keeps the driving read-outs and the farm map up to date from the vehicle in use. DriveHud turns
 * the body's velocity and the mission stage into label texts each frame. FarmMap paints the fixed
 * scenery once into a raster of one pixel a metre, then cuts its picture out of that raster around
 * the vehicle and draws the field cells on top. A repaint is only requested in update: the texture
 * calls paint later, which reads the centre stored with the request. The marks are placed every
 * frame, so they keep moving between repaints.
 */
#include "gameplay/hud.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/keys.hpp"
#include "core/shared_services.hpp"
#include "gameplay/navigation.hpp"
#include "platform/physics/physics.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/material.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace tillmark {

namespace {

// Speeds within this band of zero count as standing, where the pedal and not the motion decides
// the gear shown.
constexpr float kStandingStill = 0.3f;  // metres a second

Color32 colour32(Color c) {
    // Clamps first, so a channel outside 0 to 1 cannot wrap in the byte, and adds a half to round
    // to nearest: 0.5 becomes 128. The colour's own alpha is dropped for 255.
    auto b = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

}  // namespace

// --- read-outs

void DriveHud::show(const Handle<Text>& label, std::string_view head, std::string_view tail) {
    Text* t = label.get();
    if (!t) return;
    // Compares in place, without building the joined string, and leaves an unchanged label alone.
    // The size test makes head and tail cover the text exactly, with no gap or overlap.
    const std::string_view now = t->text;
    if (now.size() == head.size() + tail.size() && now.starts_with(head) && now.ends_with(tail)) return;
    // head and tail must not point into this label's own text, because assign overwrites it before
    // append reads tail.
    t->text.assign(head).append(tail);
}

void DriveHud::update() {
    GameObject* v = vehicle_.get();
    if (!v) return;
    const Rigidbody* body = vehicle_.body();
    // A vehicle without a body reads as standing still.
    const Vec3 velocity = body ? body->velocity() : Vec3{};
    // Over the ground: a bump or a drop does not show as speed.
    kmh = Vec3{velocity.x, 0, velocity.z}.length() * 3.6f;
    const float along = Vec3::dot(velocity, v->transform().forward());
    const DrivenVehicle* drive = vehicle_.drive();
    const bool backPedal = drive && drive->throttle < 0;
    // Rolling back at 0.5 m/s shows R whatever the pedal does. At 0.1 m/s either way only a
    // negative throttle shows R, and at 2 m/s forwards that same throttle is braking and still
    // shows F.
    reverse = along < -kStandingStill || (along < kStandingStill && backPedal);
    char text[32];
    char* end = std::to_chars(text, text + 16, static_cast<int>(std::lround(kmh))).ptr;
    // Copies five characters and the closing zero. The number takes at most 16 of the 32 bytes, so
    // the suffix fits.
    std::memcpy(end, " km/h", 6);
    show(speed, text);
    show(gear, reverse ? "R" : "F");
    const int level = GuiManagers::lvlNumber;
    // Levels count from 1, so level 3 uses toolNames[2]. A level with no name leaves the label as
    // it was.
    if (level >= 1 && static_cast<std::size_t>(level) <= toolNames.size()) {
        const std::string& name = toolNames[static_cast<std::size_t>(level - 1)];
        const bool taken = Prefs::getInt(keys::allfollow) != keys::kPhaseTakeTool;
        show(tool, taken ? "Tool: " : "Take the ", name);
    }
}

void DriveHud::describe(ClassBuilder<DriveHud>& c) {
    c.field("speed", &DriveHud::speed)
        .field("gear", &DriveHud::gear)
        .field("tool", &DriveHud::tool)
        .field("toolNames", &DriveHud::toolNames)
        .field("kmh", &DriveHud::kmh)
        .field("reverse", &DriveHud::reverse);
}

// --- the map

namespace {

// Fills the pixels of a turned rectangle (centre, half sizes along its own x and
// z, yaw in degrees) in a raster of one pixel a metre from `origin`.
template <class Raster>
void fillRect(Raster& r, Vec2 origin, Vec2 centre, Vec2 half, float yaw, Color32 c) {
    const float a = yaw * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    // Half the diagonal bounds the rectangle at any yaw. With half sizes 3 and 4 the reach is 5,
    // so a centre 110 m from the origin along x scans columns 105 to 116, clipped to the raster. A
    // rectangle wholly outside gives an empty loop.
    const float reach = std::sqrt(half.x * half.x + half.y * half.y);
    const int x0 = std::max(0, static_cast<int>(centre.x - reach - origin.x));
    const int x1 = std::min(r.width - 1, static_cast<int>(centre.x + reach - origin.x) + 1);
    const int z0 = std::max(0, static_cast<int>(centre.y - reach - origin.y));
    const int z1 = std::min(r.height - 1, static_cast<int>(centre.y + reach - origin.y) + 1);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            // Tests the pixel's middle, hence the half. At a yaw of 90 degrees a point 3 m towards
            // +x gets lz = 3: it lies along the rectangle's own z.
            float dx = origin.x + static_cast<float>(x) + 0.5f - centre.x;
            float dz = origin.y + static_cast<float>(z) + 0.5f - centre.y;
            // Into the rectangle's frame: a yaw turns +z towards +x.
            float lx = dx * cs - dz * sn, lz = dx * sn + dz * cs;
            if (std::fabs(lx) <= half.x && std::fabs(lz) <= half.y) r.px[static_cast<std::size_t>(z * r.width + x)] = c;
        }
}

// Every object under `root` (itself included).
template <class F>
void eachUnder(GameObject& root, F&& f) {
    f(root);
    for (GameObject* child : root.children()) eachUnder(*child, f);
}

// Cut away, or switched off by the tool that counted it.
bool worked(const Handle<BoxCollider>& trigger) {
    // A destroyed cell gives a null handle, which must be tested first. pendingDestroy catches the
    // time between the destroy call and the object's removal, and enabled catches cells that a
    // tool only switched off.
    const BoxCollider* box = trigger.get();
    return !box || !box->gameObject().activeInHierarchy() || box->gameObject().pendingDestroy() || !box->enabled();
}

}  // namespace

void FarmMap::paintWorld() {
    // At least one pixel each way, so the raster is never empty even if the two corners coincide.
    world_.width = std::max(1, static_cast<int>(worldMax.x - worldMin.x));
    world_.height = std::max(1, static_cast<int>(worldMax.y - worldMin.y));
    world_.px.assign(static_cast<std::size_t>(world_.width) * static_cast<std::size_t>(world_.height), colour32(ground));
    auto footprints = [&](const std::vector<Handle<GameObject>>& roots, Color colour, bool fromColliders) {
        const Color32 c = colour32(colour);
        for (const Handle<GameObject>& h : roots) {
            GameObject* root = h.get();
            if (!root) continue;
            // The returns inside end the work on one object only. Its children are still visited,
            // so an empty parent can group the drawn ones.
            eachUnder(*root, [&](GameObject& o) {
                const Transform& t = o.transform();
                const Vec3 scale = t.lossyScale();
                const float yaw = t.eulerAngles().y;
                Vec3 centre = t.position();
                Vec2 half{};
                if (!fromColliders) {
                    const auto* r = o.getComponent<Renderer>();
                    if (!r) return;
                    half = {r->meshSize.x * scale.x / 2, r->meshSize.z * scale.z / 2};
                } else if (const auto* b = o.getComponent<BoxCollider>(); b && !b->isTrigger) {
                    // A collider's centre is an offset in the object's own space, so it goes
                    // through the transform. Triggers are passed over in both branches, as they
                    // are not solid.
                    centre = t.transformPoint(b->center);
                    half = {b->size.x * scale.x / 2, b->size.z * scale.z / 2};
                } else if (const auto* cap = o.getComponent<CapsuleCollider>(); cap && !cap->isTrigger) {
                    centre = t.transformPoint(cap->center);
                    // A capsule is drawn as a square of its radius: 0.5 at scale 2 gives a half
                    // size of 1 m.
                    half = {cap->radius * scale.x, cap->radius * scale.z};
                } else {
                    return;
                }
                fillRect(world_, worldMin, {centre.x, centre.z}, half, yaw, c);
            });
        }
    };
    // The order is the layering, since later calls paint over earlier ones: roads cross water,
    // buildings cover roads and trees cover all three.
    footprints(water, waterColor, false);
    footprints(roads, roadColor, false);
    footprints(buildings, buildingColor, true);
    footprints(trees, treeColor, true);
}

// The picture may outlive the map (the image holds it too).
FarmMap::~FarmMap() {
    if (picture_) picture_->setPainter({});
}

void FarmMap::start() {
    // Comes before the painter is set, because paint copies from this raster.
    paintWorld();
    picture_ = std::make_shared<Texture2D>(pixels, pixels, false);
    // The painter holds a bare this, which is why the destructor takes it off the shared picture.
    picture_->setPainter([this](Texture2D& t) { paint(t); });
    if (Image* i = image.get()) i->texture = picture_;
    const int level = GuiManagers::lvlNumber;
    cells_.clear();
    cellAt_.clear();
    if (level >= 1 && static_cast<std::size_t>(level) <= fields.size())
        if (GameObject* f = fields[static_cast<std::size_t>(level - 1)].get())
            for (GameObject* cell : f->children())
                if (auto* box = cell->getComponent<BoxCollider>()) {
                    // cells_ and cellAt_ are filled in step and share an index. The position is
                    // kept apart because the cell may be destroyed later and must still be drawn
                    // as worked.
                    cells_.push_back(box);
                    Vec3 p = cell->transform().position();
                    cellAt_.push_back({p.x, p.z});
                }
    vehicleImage_ = vehicleMark ? vehicleMark->getComponent<Image>() : nullptr;
    targetImage_ = targetMark ? targetMark->getComponent<Image>() : nullptr;
    sinceRepaint_ = repaintSeconds;  // at the first frame
    painted_ = {};
}

Vec2 FarmMap::toMap(Vec2 world, Vec2 centre) const {
    // With 200 m over 100 pixels, a point 20 m east and 10 m north of the centre lands at (60,
    // 45).
    const float perPixel = metresAcross / static_cast<float>(pixels);
    // North up: z grows towards the top row.
    return {(world.x - centre.x) / perPixel + static_cast<float>(pixels) / 2,
            static_cast<float>(pixels) / 2 - (world.y - centre.y) / perPixel};
}

void FarmMap::repaint(const GameObject& vehicle) {
    const Vec3 p = vehicle.transform().position();
    const Vec2 centre{p.x, p.z};
    const float perPixel = metresAcross / static_cast<float>(pixels);
    int count = 0;
    // Counts afresh on each call, as the tools do not report to the map.
    for (const Handle<BoxCollider>& c : cells_) count += worked(c) ? 1 : 0;
    // Nothing to paint anew while the vehicle stays within its pixel and no cell was worked.
    const Painted now{static_cast<int>(std::floor(centre.x / perPixel)), static_cast<int>(std::floor(centre.y / perPixel)), count};
    if (now == painted_) return;
    painted_ = now;
    // Must be stored before the repaint is requested: paint has no other way to learn the centre.
    paintedCentre_ = centre;
    workedCells = count;
    picture_->repaintLater();
}

void FarmMap::paint(Texture2D& picture) {
    const Vec2 centre = paintedCentre_;
    const float perPixel = metresAcross / static_cast<float>(pixels);
    const Color32 outside = colour32(ground);
    // These buffers are members so that their memory is reused from one repaint to the next.
    std::vector<int>& column = column_;
    std::vector<int>& row = row_;
    column.assign(static_cast<std::size_t>(pixels), 0);
    row.assign(static_cast<std::size_t>(pixels), 0);
    for (int i = 0; i < pixels; ++i) {
        const float offset = (static_cast<float>(i) + 0.5f - static_cast<float>(pixels) / 2) * perPixel;
        // floor rather than a plain cast, which would pull -0.4 to 0 and draw the border pixel for
        // a point outside.
        const int gx = static_cast<int>(std::floor(centre.x + offset - worldMin.x));
        const int gz = static_cast<int>(std::floor(centre.y - offset - worldMin.y));
        column[static_cast<std::size_t>(i)] = gx >= 0 && gx < world_.width ? gx : -1;
        // Holds the index at which the world row starts, so the copy below only adds the column.
        // -1 marks a row or column off the raster, which keeps the ground colour.
        row[static_cast<std::size_t>(i)] = gz >= 0 && gz < world_.height ? gz * world_.width : -1;
    }
    std::vector<Color32>& px = px_;
    px.assign(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(pixels), outside);
    for (int y = 0; y < pixels; ++y) {
        const int r = row[static_cast<std::size_t>(y)];
        if (r < 0) continue;
        for (int x = 0; x < pixels; ++x)
            if (const int c = column[static_cast<std::size_t>(x)]; c >= 0)
                px[static_cast<std::size_t>(y * pixels + x)] = world_.px[static_cast<std::size_t>(r + c)];
    }
    // The cells, a pixel short of their spacing so the rows show.
    const Color32 todo = colour32(fieldColor), done = colour32(workedColor);
    // 1.2 m in pixels, cut down but at least 1. At 0.5 m a pixel that is 2, giving a square of 4
    // pixels; at 2 m a pixel the minimum gives 2.
    const int half = std::max(1, static_cast<int>(1.2f / perPixel));
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const bool isWorked = worked(cells_[i]);
        Vec2 m = toMap(cellAt_[i], centre);
        for (int y = static_cast<int>(m.y) - half; y < static_cast<int>(m.y) + half; ++y)
            for (int x = static_cast<int>(m.x) - half; x < static_cast<int>(m.x) + half; ++x)
                if (x >= 0 && y >= 0 && x < pixels && y < pixels) px[static_cast<std::size_t>(y * pixels + x)] = isWorked ? done : todo;
    }
    picture.setPixels32(px);
}

void FarmMap::place(GameObject& vehicle) {
    Image* look = image.get();
    if (!look) return;
    const Vec2 size = look->size;
    // The width sets the scale for both axes, so the image has to be square.
    const float toWidget = size.x / static_cast<float>(pixels);
    auto put = [&](Image* w, Vec2 mapPixel) {
        // Centres the mark on the point. At 3 units a pixel, map pixel 60 and a mark 12 wide give
        // 60 * 3 - 6 = 174.
        if (w) w->position = {mapPixel.x * toWidget - w->size.x / 2, mapPixel.y * toWidget - w->size.y / 2};
    };
    const Vec3 p = vehicle.transform().position();
    const Vec2 centre{p.x, p.z};
    GameObject* mark = vehicleMark.get();
    put(vehicleImage_.get(), toMap(centre, centre));
    // The picture's arrow points up (north); a yaw turns it clockwise on screen.
    if (mark) mark->transform().setLocalRotation(Quat::angleAxis(-vehicle.transform().eulerAngles().y, {0, 0, 1}));
    // Searches the vehicle's children only when the vehicle changes. Finding no arrow is
    // remembered too, until the next change.
    if (arrowOwner_.get() != &vehicle) {
        arrowOwner_ = &vehicle;
        arrow_ = vehicle.getComponentInChildren<DirectionArrow>();
    }
    const DirectionArrow* a = arrow_.get();
    GameObject* target = a && a->gameObject().activeInHierarchy() ? a->targets.get() : nullptr;
    const bool showTarget = target && target->activeInHierarchy();
    setActive(targetMark, showTarget);
    if (!showTarget) return;
    Vec3 tp = target->transform().position();
    Vec2 m = toMap({tp.x, tp.z}, centre);
    // Beyond the map the dot waits at its edge, in the target's direction.
    const float c = static_cast<float>(pixels) / 2, edge = c - 4;
    Vec2 d{m.x - c, m.y - c};
    float far = std::max(std::fabs(d.x), std::fabs(d.y));
    // Scales both parts alike, which keeps the direction. With 100 pixels c is 50 and edge 46, so
    // an offset of (92, -23) halves to (46, -11.5) and the dot sits at (96, 38.5).
    if (far > edge) m = {c + d.x * edge / far, c + d.y * edge / far};
    put(targetImage_.get(), m);
}

void FarmMap::update() {
    GameObject* v = vehicle_.get();
    if (!v || !picture_) return;
    // Unscaled time, so repaints go on while the game's time is slowed or stopped.
    sinceRepaint_ += static_cast<float>(Time::unscaledDeltaTime());
    if (sinceRepaint_ >= repaintSeconds) {
        sinceRepaint_ = 0;
        repaint(*v);
    }
    place(*v);
}

// The raster, the cell lists and the cached images are not listed, as start builds them from the
// fields that are.
void FarmMap::describe(ClassBuilder<FarmMap>& c) {
    c.field("image", &FarmMap::image)
        .field("vehicleMark", &FarmMap::vehicleMark)
        .field("targetMark", &FarmMap::targetMark)
        .field("worldMin", &FarmMap::worldMin)
        .field("worldMax", &FarmMap::worldMax)
        .field("metresAcross", &FarmMap::metresAcross)
        .field("pixels", &FarmMap::pixels)
        .field("repaintSeconds", &FarmMap::repaintSeconds)
        .field("roads", &FarmMap::roads)
        .field("water", &FarmMap::water)
        .field("buildings", &FarmMap::buildings)
        .field("trees", &FarmMap::trees)
        .field("fields", &FarmMap::fields)
        .field("ground", &FarmMap::ground)
        .field("roadColor", &FarmMap::roadColor)
        .field("waterColor", &FarmMap::waterColor)
        .field("buildingColor", &FarmMap::buildingColor)
        .field("treeColor", &FarmMap::treeColor)
        .field("fieldColor", &FarmMap::fieldColor)
        .field("workedColor", &FarmMap::workedColor)
        .field("workedCells", &FarmMap::workedCells);
}

TILLMARK_REGISTER(DriveHud);
TILLMARK_REGISTER(FarmMap);

}  // namespace tillmark
