/*
 * Fits one vehicle out from its slot's entry in the vehicle table. start puts on the body and
 * wheel meshes and then branches: with a DriveController on the object, the handling figures go
 * into the controller and its wheel colliders; without one, the model is scaled and placed for
 * display. The stored paint goes on last in both cases. After that lateUpdate has work only on a
 * driven vehicle, whose wheel models it moves to their colliders.
 */
#include "frontend/garage_vehicle.hpp"

#include <algorithm>
#include <string>

#include "core/vehicles.hpp"
#include "frontend/paint.hpp"
#include "gameplay/drive_controllers.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/material.hpp"
#include "platform/render/models.hpp"

namespace tillmark {

namespace {

Renderer* rendererOf(GameObject* o) { return o ? o->getComponent<Renderer>() : nullptr; }

bool isRear(std::size_t wheel) { return wheel >= 2; }

// A square picture laid at a place, `across` metres wide.
void place(GameObject* o, Vec3 position, float across) {
    if (!o) return;
    o->transform().setLocalPosition(position);
    if (Renderer* r = rendererOf(o)) r->meshSize = {across, across, 1};
}

}  // namespace

void GarageVehicle::start() {
    // The slot is checked before any table lookup. After an early return driven_ stays false, so
    // lateUpdate does nothing either.
    if (slot < 0 || slot >= vehicles::kSlots) {
        Log::error("GarageVehicle on " + gameObject().path() + ": no garage slot " + std::to_string(slot));
        return;
    }
    dress();
    // A level's vehicle keeps the size its wheel colliders were tuned for;
    // only the showroom's models are sized.
    if (gameObject().getComponent<DriveController>())
        drive();
    else
        shape();
    wear(vehicles::storedPaint(slot));
}

GameObject* GarageVehicle::paintGroup() const { return paintwork.empty() ? nullptr : paintwork.front().get(); }

// Builds a new list on each call, in child order; it is empty when there is no decals object.
std::vector<Handle<GameObject>> GarageVehicle::decalChoices() const {
    std::vector<Handle<GameObject>> out;
    if (GameObject* d = decals.get())
        for (GameObject* c : d->children()) out.push_back(c);
    return out;
}

void GarageVehicle::wear(int paint) {
    std::string error;
    // The texture name is made from the number, so paint 3 asks for "paint3".
    auto texture = Textures::named("paint" + std::to_string(paint), error);
    for (const Handle<GameObject>& h : paintwork)
        if (GameObject* o = h.get())
            for (Renderer* r : paintableRenderers(*o, 64)) r->material().setTexture("_MainTex", texture);
}

// The slot's body style, bonnet and rims on either kind of vehicle.
void GarageVehicle::dress() {
    if (Renderer* r = rendererOf(body.get())) r->mesh = vehicles::bodyModel(slot);
    for (std::size_t i = 0; i < wheels.size(); ++i)
        if (Renderer* r = rendererOf(wheels[i].get())) r->mesh = vehicles::wheelModel(slot, isRear(i));
}

void GarageVehicle::drive() {
    // start calls this only after finding a DriveController, so the pointer is used without a
    // test.
    auto* controller = gameObject().getComponent<DriveController>();
    const vehicles::Handling h = vehicles::handling(slot);
    controller->MaxMotorTorque = h.motorTorque;
    controller->topSpeed = h.topSpeed;
    controller->decellarationSpeed = h.brakeTorque;
    // Spring and damper belong to the single wheel, so they are set on each collider in turn; an
    // empty handle is passed over.
    for (const Handle<WheelCollider>* w :
         {&controller->WheelFL, &controller->WheelFR, &controller->WheelRL, &controller->WheelRR}) {
        if (WheelCollider* wheel = w->get()) {
            wheel->spring = h.spring;
            wheel->damper = h.damper;
        }
    }
    driven_ = true;
}

// The showroom model: the body scaled so that its rear axle stands at the
// slot's rear wheel height, each wheel at its axle at its own size, standing
// on the ground (y = 0); the decals and the beacon go with the body.
void GarageVehicle::shape() {
    const vehicles::Looks& l = vehicles::looks(slot);
    Models::TractorBodyPlaces at;
    // If the body model's places cannot be had, the showroom model keeps the size and position it
    // came with.
    if (!Models::tractorBodyPlaces(vehicles::bodyModel(slot), at)) return;
    // k brings the model's rear wheel to the slot's diameter, and lift puts the scaled rear axle
    // one wheel radius above the ground. With rearWheel 1.8, rearAcross 1.2 and an axle height of
    // 0.5, k is 1.5 and lift is 0.9 - 0.75 = 0.15.
    const float k = l.rearWheel / at.rearAcross, lift = l.rearWheel * 0.5f - at.rearWheel.y * k;
    if (GameObject* b = body.get()) {
        b->transform().setLocalPosition({0, lift, 0});
        if (Renderer* r = rendererOf(b)) r->meshSize = {k, k, k};
    }
    for (std::size_t i = 0; i < wheels.size() && i < 4; ++i) {
        GameObject* w = wheels[i].get();
        Renderer* r = rendererOf(w);
        if (!w || !r) continue;
        const bool rear = isRear(i);
        const Vec3 axle = rear ? at.rearWheel : at.frontWheel;
        // Even entries are the left wheels and take axle.x as it stands; the odd ones are
        // mirrored.
        const float across = rear ? l.rearWheel : l.frontWheel, side = i % 2 == 0 ? 1.0f : -1.0f;
        // Sideways and lengthwise the wheel follows the body's scale k, but its height is its own
        // radius, so it touches y = 0 whatever its size.
        w->transform().setLocalPosition({side * axle.x * k, across * 0.5f, axle.z * k});
        // For a rear wheel this ratio equals k; a front wheel gets its own, so front and rear can
        // be scaled differently.
        const float s = across / (rear ? at.rearAcross : at.frontAcross);
        r->meshSize = {s, s, s};
    }
    GameObject* d = decals.get();
    if (!d) return;
    // The decals object takes the body's lift and scale, so its children below are placed in the
    // model's unscaled measures.
    d->transform().setLocalPosition({0, lift, 0});
    d->transform().setLocalScale({k, k, k});
    const float z = (at.bonnetZ0 + at.bonnetZ1) * 0.5f, length = at.bonnetZ1 - at.bonnetZ0;
    // The picture is square, so the tighter of height and length limits it: with 0.3 from
    // bonnetSideY to the top and a length of 1, it is min(0.57, 0.85) = 0.57.
    const float side = std::min((at.bonnetTop - at.bonnetSideY) * 1.9f, length * 0.85f);
    const float top = std::min(at.bonnetHalfWidth * 1.7f, length * 0.85f);
    for (GameObject* decal : d->children()) {
        // The 0.012 holds the picture just off the bonnet; two surfaces in the same plane would
        // flicker.
        place(decal->findChild("Top"), {0, at.bonnetTop + 0.012f, z}, top);
        place(decal->findChild("Left"), {-at.bonnetHalfWidth - 0.012f, at.bonnetSideY, z}, side);
        place(decal->findChild("Right"), {at.bonnetHalfWidth + 0.012f, at.bonnetSideY, z}, side);
    }
    if (GameObject* beacon = d->findChild("Beacon")) beacon->transform().setLocalPosition(at.roof);
}

// The wheel models follow their colliders' suspension, so bumps and softer
// springs show as the wheels riding where the physics has them.
void GarageVehicle::lateUpdate() {
    if (!driven_) return;
    auto* controller = gameObject().getComponent<DriveController>();
    if (!controller) return;
    const std::pair<const Handle<WheelCollider>*, const Handle<GameObject>*> pairs[] = {
        {&controller->WheelFL, &controller->WheelFLtransform},
        {&controller->WheelFR, &controller->WheelFRtransform},
        {&controller->WheelRL, &controller->WheelRLtransform},
        {&controller->WheelRR, &controller->WheelRRtransform}};
    // A wheel lacking its collider or its model is skipped. Only the position is copied here, not
    // the rotation.
    for (const auto& [collider, mesh] : pairs) {
        WheelCollider* w = collider->get();
        GameObject* m = mesh->get();
        if (!w || !m) continue;
        m->transform().setPosition(w->worldCentre());
    }
}

void GarageVehicle::describe(ClassBuilder<GarageVehicle>& c) {
    c.field("slot", &GarageVehicle::slot)
        .field("paintwork", &GarageVehicle::paintwork)
        .field("decals", &GarageVehicle::decals)
        .field("body", &GarageVehicle::body)
        .field("wheels", &GarageVehicle::wheels);
}

TILLMARK_REGISTER(GarageVehicle);

}  // namespace tillmark
