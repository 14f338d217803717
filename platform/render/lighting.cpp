/*
 * Gives the fields of lights and render settings their names in scene data, registers both
 * components, and finds the settings in force.
 */
#include "platform/render/lighting.hpp"

#include "platform/engine/engine.hpp"

namespace tillmark {

void Light::describe(ClassBuilder<Light>& c) {
    c.field("lightType", &Light::lightType).field("color", &Light::color).field("intensity", &Light::intensity);
    c.field("range", &Light::range).field("spotAngle", &Light::spotAngle);
}

void RenderSettings::describe(ClassBuilder<RenderSettings>& c) {
    c.field("fog", &RenderSettings::fog).field("fogColor", &RenderSettings::fogColor);
    c.field("fogStartDistance", &RenderSettings::fogStartDistance);
    c.field("fogEndDistance", &RenderSettings::fogEndDistance);
    c.field("ambientLight", &RenderSettings::ambientLight).field("skyColor", &RenderSettings::skyColor);
    c.field("horizonColor", &RenderSettings::horizonColor);
}

// The lookup runs on each call, so enabling or disabling the component shows at the next one. If
// the first one found is disabled, the defaults apply and no second one is tried. The reference
// may point into a live component, so don't keep it beyond that component's life.
const RenderSettings& RenderSettings::active() {
    static const RenderSettings defaults;
    if (!Engine::exists()) return defaults;
    const RenderSettings* s = Engine::current().findFirst<RenderSettings>();
    return s && s->isActiveAndEnabled() ? *s : defaults;
}

TILLMARK_REGISTER(Light);
TILLMARK_REGISTER(RenderSettings);

}  // namespace tillmark
