/*
 * Gives a component's two colours and its end size factor field names and registers the type;
 * nothing here draws.
 */
#include "platform/render/particle_renderer.hpp"

namespace tillmark {

void ParticleSystemRenderer::describe(ClassBuilder<ParticleSystemRenderer>& c) {
    c.field("startColor", &ParticleSystemRenderer::startColor).field("endColor", &ParticleSystemRenderer::endColor);
    c.field("endSizeScale", &ParticleSystemRenderer::endSizeScale);
}

TILLMARK_REGISTER(ParticleSystemRenderer);

}  // namespace tillmark
