#pragma once
// Lights and the scene's render settings (fog, ambient light, sky). A light is
// on while its component is enabled on an active object.
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class Light : public Component {
public:
    // "directional", "spot" or "point" (named so in scene data, where "type" names the class).
    std::string lightType = "directional";
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;      // metres, spot and point lights
    float spotAngle = 30;  // full cone angle in degrees
    bool isOn() const { return isActiveAndEnabled(); }
    static void describe(ClassBuilder<Light>& c);
};

// One per scene; without one the defaults below apply.
class RenderSettings : public Component {
public:
    bool fog = false;
    Color fogColor{0.7f, 0.78f, 0.85f, 1};
    float fogStartDistance = 50;
    float fogEndDistance = 300;
    Color ambientLight{0.35f, 0.37f, 0.42f, 1};
    Color skyColor{0.32f, 0.52f, 0.85f, 1};      // straight up
    Color horizonColor{0.75f, 0.84f, 0.93f, 1};  // at the horizon and below
    static void describe(ClassBuilder<RenderSettings>& c);
    // The settings of the loaded scene, or the defaults.
    static const RenderSettings& active();
};

}  // namespace tillmark
