#include "frontend/garage_vehicle.hpp"

#include <string>

#include "core/keys.hpp"
#include "core/vehicles.hpp"
#include "frontend/paint.hpp"
#include "gameplay/drive_controllers.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/material.hpp"

namespace tillmark {

namespace {

GameObject* part(GameObject& root, const char* path) {
    GameObject* at = &root;
    std::string rest = path;
    while (at && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        at = at->findChild(rest.substr(0, slash));
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    }
    return at;
}

Renderer* rendererOf(GameObject* o) { return o ? o->getComponent<Renderer>() : nullptr; }

void place(GameObject* o, Vec3 position, Vec3 size) {
    if (!o) return;
    o->transform().setLocalPosition(position);
    if (Renderer* r = rendererOf(o)) r->meshSize = size;
}

float sizeFactor(vehicles::SizeClass s) {
    switch (s) {
        case vehicles::SizeClass::Compact: return 0.86f;
        case vehicles::SizeClass::Standard: return 1.0f;
        case vehicles::SizeClass::Heavy: return 1.16f;
    }
    return 1;
}

}  // namespace

void GarageVehicle::start() {
    if (slot < 0 || slot >= vehicles::kSlots) {
        Log::error("GarageVehicle on " + gameObject().path() + ": no garage slot " + std::to_string(slot));
        return;
    }
    // A level's vehicle keeps the body its wheels were tuned for; only the
    // showroom's models are shaped.
    if (gameObject().getComponent<DriveController>())
        drive();
    else
        shape();
    dress();
    wear(vehicles::storedPaint(slot));
}

GameObject* GarageVehicle::paintGroup() const { return paintwork.empty() ? nullptr : paintwork.front().get(); }

std::vector<Handle<GameObject>> GarageVehicle::decalChoices() const {
    std::vector<Handle<GameObject>> out;
    if (GameObject* d = decals.get())
        for (GameObject* c : d->children()) out.push_back(c);
    return out;
}

void GarageVehicle::wear(int paint) {
    std::string error;
    auto texture = Textures::named("paint" + std::to_string(paint), error);
    for (const Handle<GameObject>& h : paintwork)
        if (GameObject* o = h.get())
            for (Renderer* r : paintableRenderers(*o, 64)) r->material().setTexture("_MainTex", texture);
}

void GarageVehicle::drive() {
    auto* controller = gameObject().getComponent<DriveController>();
    const vehicles::Handling h = vehicles::handling(slot);
    controller->MaxMotorTorque = h.motorTorque;
    controller->topSpeed = h.topSpeed;
    controller->decellarationSpeed = h.brakeTorque;
    for (const Handle<WheelCollider>* w :
         {&controller->WheelFL, &controller->WheelFR, &controller->WheelRL, &controller->WheelRR}) {
        if (WheelCollider* wheel = w->get()) {
            wheel->spring = h.spring;
            wheel->damper = h.damper;
            wheel->suspensionDistance = h.suspensionDistance;
        }
    }
}

// The showroom model: a frame of parts laid out for the slot's size class,
// wheels and bonnet. Forward is +z, the ground is y = 0.
void GarageVehicle::shape() {
    const vehicles::Looks& l = vehicles::looks(slot);
    GameObject& root = gameObject();
    if (GameObject* body = part(root, "Body")) {
        const float k = sizeFactor(l.size);
        body->transform().setLocalScale({k, k, k});
    }
    const float rf = l.frontWheel * 0.5f, rr = l.rearWheel * 0.5f;
    const float frontZ = 1.25f, rearZ = -0.95f;
    place(part(root, "Body/WheelFL"), {-0.78f, rf, frontZ}, {0.3f, l.frontWheel, l.frontWheel});
    place(part(root, "Body/WheelFR"), {0.78f, rf, frontZ}, {0.3f, l.frontWheel, l.frontWheel});
    place(part(root, "Body/WheelRL"), {-0.92f, rr, rearZ}, {0.46f, l.rearWheel, l.rearWheel});
    place(part(root, "Body/WheelRR"), {0.92f, rr, rearZ}, {0.46f, l.rearWheel, l.rearWheel});

    // The frame sits on the front axle and runs back under the seat.
    const float frameY = std::max(rf + 0.15f, 0.62f);
    place(part(root, "Body/Paintwork/Chassis"), {0, frameY, 0.15f}, {0.8f, 0.5f, 2.9f});
    const float deck = frameY + 0.25f;

    GameObject* hood = part(root, "Body/Paintwork/Hood");
    Renderer* hoodR = rendererOf(hood);
    float hoodLength = 1.5f, hoodHeight = 0.62f, noseZ = 1.7f;
    switch (l.bonnet) {
        case vehicles::Bonnet::Short: hoodLength = 1.25f; break;
        case vehicles::Bonnet::Long: hoodLength = 1.95f; noseZ = 1.95f; break;
        case vehicles::Bonnet::Sloped: hoodHeight = 0.55f; break;
        case vehicles::Bonnet::Round: hoodHeight = 0.7f; break;
    }
    const float hoodZ = noseZ - hoodLength * 0.5f;
    if (hood && hoodR) {
        const bool round = l.bonnet == vehicles::Bonnet::Round;
        hoodR->mesh = round ? "cylinder" : "box";
        hood->transform().setLocalPosition({0, deck + hoodHeight * 0.5f, hoodZ});
        hood->transform().setLocalEulerAngles({round ? 90.0f : l.bonnet == vehicles::Bonnet::Sloped ? 7.0f : 0.0f, 0, 0});
        hoodR->meshSize = round ? Vec3{0.95f, hoodLength, hoodHeight} : Vec3{0.95f, hoodHeight, hoodLength};
    }
    place(part(root, "Body/Grille"), {0, deck + hoodHeight * 0.45f, noseZ + 0.01f}, {0.8f, hoodHeight * 0.8f, 0.06f});
    place(part(root, "Body/HeadlightL"), {-0.3f, deck + hoodHeight * 0.62f, noseZ + 0.04f}, {0.2f, 0.14f, 0.05f});
    place(part(root, "Body/HeadlightR"), {0.3f, deck + hoodHeight * 0.62f, noseZ + 0.04f}, {0.2f, 0.14f, 0.05f});
    place(part(root, "Body/Exhaust"), {0.32f, deck + hoodHeight + 0.45f, hoodZ + hoodLength * 0.3f},
          {0.1f, 0.9f, 0.1f});

    // Mudguards arch over the rear wheels; the cab or seat sits between them.
    const float guardY = l.rearWheel + 0.04f;
    place(part(root, "Body/Paintwork/FenderL"), {-0.92f, guardY, rearZ}, {0.56f, 0.08f, l.rearWheel * 0.8f});
    place(part(root, "Body/Paintwork/FenderR"), {0.92f, guardY, rearZ}, {0.56f, 0.08f, l.rearWheel * 0.8f});
    place(part(root, "Body/Paintwork/Tank"), {0, deck + 0.12f, -0.2f}, {1.1f, 0.3f, 0.8f});
    const float seatY = deck + 0.45f;
    place(part(root, "Body/Seat"), {0, seatY, -0.75f}, {0.55f, 0.16f, 0.5f});
    place(part(root, "Body/Cab"), {0, seatY + 0.72f, -0.7f}, {1.3f, 1.45f, 1.35f});
    place(part(root, "Body/Rollbar"), {0, seatY + 0.7f, -1.15f}, {1.25f, 1.4f, 0.09f});
    place(part(root, "Body/Paintwork/Roof"), {0, seatY + 1.5f, -0.7f}, {1.45f, 0.1f, 1.5f});
    place(part(root, "Body/Beacon"), {0, seatY + 1.62f, -0.4f}, {0.18f, 0.16f, 0.18f});

    // Decals: on the bonnet's top and both its sides.
    if (GameObject* d = part(root, "Body/Decals")) {
        for (GameObject* decal : d->children()) {
            const float side = hoodHeight * 0.92f;
            place(decal->findChild("Top"), {0, deck + hoodHeight + 0.012f, hoodZ}, {0.8f, 0.8f, 1});
            place(decal->findChild("Left"), {-0.488f, deck + hoodHeight * 0.5f, hoodZ}, {side, side, 1});
            place(decal->findChild("Right"), {0.488f, deck + hoodHeight * 0.5f, hoodZ}, {side, side, 1});
        }
    }
}

// Cab or open seat, and the trim colour, on either kind of model.
void GarageVehicle::dress() {
    const vehicles::Looks& l = vehicles::looks(slot);
    GameObject& root = gameObject();
    for (const char* path : {"Body/Cab", "Model/Cab", "Model/CabRoof"}) setActive(part(root, path), l.cab);
    setActive(part(root, "Body/Rollbar"), !l.cab);
    for (const char* path : {"Body/Grille", "Model/Grille", "Model/CabRoof"})
        if (Renderer* r = rendererOf(part(root, path))) r->material().color = l.trim;
    if (GameObject* bar = part(root, "Body/Rollbar"))
        for (GameObject* c : bar->children())
            if (Renderer* r = rendererOf(c)) r->material().color = l.trim;
}

void GarageVehicle::describe(ClassBuilder<GarageVehicle>& c) {
    c.field("slot", &GarageVehicle::slot).field("paintwork", &GarageVehicle::paintwork).field("decals", &GarageVehicle::decals);
}

TILLMARK_REGISTER(GarageVehicle);

}  // namespace tillmark
