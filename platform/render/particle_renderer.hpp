#pragma once
// How the particles of a particle system on the same object look: soft discs
// that fade from the start colour to the end colour and grow as they age.
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace tillmark {

class ParticleSystemRenderer : public Component {
public:
    Color startColor{0.55f, 0.55f, 0.55f, 0.6f};
    Color endColor{0.8f, 0.8f, 0.8f, 0.0f};
    float endSizeScale = 2.5f;  // size at the end of life, times the size it was born with
    static void describe(ClassBuilder<ParticleSystemRenderer>& c);
};

}  // namespace tillmark
