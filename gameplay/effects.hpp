#pragma once
// Lights and visual effects of the levels: the headlight switch, a blinking
// light, spinners and a slider, an animation sped up, exhaust smoke, and the
// controller of the world-bending shader.
#include <memory>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/render/animation.hpp"
#include "platform/render/lighting.hpp"
#include "platform/render/material.hpp"
#include "platform/physics/particles.hpp"

namespace tillmark {

// Toggles the two lights tagged "Spotlight" against the sun tagged "dir".
class LightSwitch : public Script {
public:
    static constexpr float kSunWithHeadlightsOff = 0.6f;
    void Switch();
    static void describe(ClassBuilder<LightSwitch>& c);
};

// Blinks the first light: off for 0.5 s, at 2 for 0.5 s, for as long as it lives.
class lightstimerusing : public Script {
public:
    std::vector<Handle<Light>> lights;
    void start() override;
    void lightredon();
    void lightredoff();
    static void describe(ClassBuilder<lightstimerusing>& c);
};

// Spins 200 degrees a frame about its own Z.
class fanrotat : public Script {
public:
    void update() override;
    static void describe(ClassBuilder<fanrotat>&) {}
};

// Spins 200 degrees a frame about its own X while the field is being worked.
class rotationsss : public Script {
public:
    void update() override;
    static void describe(ClassBuilder<rotationsss>&) {}
};

// Turns by fixed degrees a frame about its own axes.
class Rotatearrow : public Script {
public:
    float xaxis = 0, yaxis = 0, zaxis = 0;
    void update() override;
    static void describe(ClassBuilder<Rotatearrow>& c);
};

// Slides 30 units out along local x and back at 20 units a second, on the game clock.
class TOGGLINGBACKANDFORTH : public Script {
public:
    float min = 0, max = 0;
    void start() override;
    void update() override;
    static void describe(ClassBuilder<TOGGLINGBACKANDFORTH>& c);
};

// Plays another object's race clip at five times its speed.
class animatiospeedd : public Script {
public:
    static constexpr const char* kClip = "Race_Animation_03";
    Handle<Animation> bike0;
    void start() override { speedUp(); }
    void update() override { speedUp(); }
    static void describe(ClassBuilder<animatiospeedd>& c);

private:
    void speedUp();
};

// Exhaust smoke that follows the engine's revs.
class smokeParticles : public Script {
public:
    float engineRevs = 0;
    float exhaustRate = 0;
    Handle<ParticleSystem> exhaust;
    void update() override;
    static void describe(ClassBuilder<smokeParticles>& c);
};

// Feeds the world-bending shader of its materials and scrolls its second wave.
class CurvedControls : public Script {
public:
    Vec2 Offset_cp, Offset_a1, Offset_a2, Offset_l1, Offset_l2;
    std::vector<std::shared_ptr<Material>> Mats;
    bool direcao = false;

    void start() override { direcao = true; }
    void update() override;
    void ShaderControls();
    void CurvedStart();
    void BattleShader();
    Sequence MudarDirecao();
    static void describe(ClassBuilder<CurvedControls>& c);

private:
    void startMudarDirecao() { startSequence(MudarDirecao()); }
    void writeBend(Material& m) const;
    // Where each material keeps the five vectors, found once: they are
    // written every frame. A bend slot is made on its first write.
    struct Slots {
        const Material* material = nullptr;
        Vec4 *cp = nullptr, *a1 = nullptr, *l1 = nullptr, *a2 = nullptr, *l2 = nullptr;
    };
    std::vector<Slots> slots_;
};

}  // namespace tillmark
