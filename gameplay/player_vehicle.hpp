#pragma once
// The vehicle the player drives: the first active object tagged "Player" (the
// level setup shows one vehicle and hides the others). The lookup walks every
// object, so it is kept while the vehicle stays shown.
#include "platform/engine/engine.hpp"

namespace tillmark {

class PlayerVehicle {
public:
    GameObject* get() {
        GameObject* v = found_.get();
        if (!v || !v->activeInHierarchy() || !v->compareTag("Player")) {
            v = findWithTag("Player");
            found_ = v;
        }
        return v;
    }

private:
    Handle<GameObject> found_;
};

}  // namespace tillmark
