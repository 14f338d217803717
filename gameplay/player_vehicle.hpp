#pragma once
// The vehicle the player drives: the first active object tagged "Player" (the
// level setup shows one vehicle and hides the others), with its body and its
// drive record. The lookups walk every object and every component, so they
// are kept while the vehicle stays shown.
#include "platform/engine/engine.hpp"
#include "platform/physics/physics.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace tillmark {

class PlayerVehicle {
public:
    GameObject* get() {
        GameObject* v = found_.get();
        if (!v || !v->activeInHierarchy() || !v->compareTag("Player")) {
            v = findWithTag("Player");
            found_ = v;
            body_ = v ? v->getComponent<Rigidbody>() : nullptr;
            drive_ = v ? v->getComponent<DrivenVehicle>() : nullptr;
        }
        return v;
    }
    // Of the vehicle the last get() found; null without one.
    Rigidbody* body() const { return body_.get(); }
    DrivenVehicle* drive() const { return drive_.get(); }

private:
    Handle<GameObject> found_;
    Handle<Rigidbody> body_;
    Handle<DrivenVehicle> drive_;
};

}  // namespace tillmark
