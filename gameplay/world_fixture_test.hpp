#pragma once
// A bare world for script tests: a host (engine, store, physics) with objects
// made in code, and helpers to place them and let time pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/host/game_host.hpp"
#include "platform/physics/physics.hpp"

namespace tillmark {

class WorldFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    GameObject& at(const std::string& name, Vec3 p, const char* tag = nullptr) {
        GameObject& o = host.engine().createObject(name);
        o.transform().setPosition(p);
        if (tag) o.setTag(tag);
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) host.engine().frame(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s / kFrame))); }
    // A collider on an object of its own, tagged `tag`, to hand to a script's contact callbacks.
    Collider& collider(const char* tag) { return at(std::string("c:") + tag, {}, tag).addComponent<BoxCollider>(); }

    GameHost host{{"", "", 7, {}}};
};

}  // namespace tillmark
