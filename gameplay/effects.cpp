/*
 * Small scripts that animate what a level shows, each working on its own. Spinners turn by a fixed
 * step a frame, while the slider and the blinking light go by time: the slider's place is computed
 * from the clock, and the light runs on two delayed calls that book each other. The bend
 * controller moves its wave offsets in update and then passes them to its materials in
 * ShaderControls; CurvedStart and BattleShader change the bend offsets from outside that loop.
 */
#include "gameplay/effects.hpp"

#include <cmath>

#include "core/keys.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/services/random.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {

namespace {
constexpr double kBlinkHalfPeriod = 0.5;
constexpr float kBlinkOn = 2.0f;
constexpr float kSpin = 200.0f;
constexpr float kSlideLength = 30.0f;
constexpr float kSlideSpeed = 20.0f;
constexpr float kAnimationSpeed = 5.0f;
constexpr int kFieldWork = 200;

Vec4 shaderVector(Vec2 v) { return {v.x, v.y, 0, 0}; }

}  // namespace

// Takes the first two live, active objects tagged Spotlight that carry a light, in the engine's
// order, and flips each by its own state. The sun is written inside the loop, so the last
// headlight decides: with the first on and the second off, it goes to 0.6 and then to 0. With no
// headlight found the sun stays as it was.
void LightSwitch::Switch() {
    std::vector<Light*> headlights;
    for (auto& o : Engine::current().objects()) {
        if (headlights.size() == 2) break;
        if (o->activeInHierarchy() && !o->pendingDestroy() && o->compareTag("Spotlight"))
            if (Light* l = o->getComponent<Light>()) headlights.push_back(l);
    }
    GameObject* sunObject = findWithTag("dir");
    Light* sun = sunObject ? sunObject->getComponent<Light>() : nullptr;
    for (Light* l : headlights) {
        bool wasOn = l->enabled();
        l->setEnabled(!wasOn);
        if (sun) sun->intensity = wasOn ? kSunWithHeadlightsOff : 0.0f;
    }
}

void LightSwitch::describe(ClassBuilder<LightSwitch>& c) { c.method("Switch", &LightSwitch::Switch); }

void lightstimerusing::start() {
    if (Light* l = lights.empty() ? nullptr : lights.front().get()) l->intensity = 0;
    invokeAfter(kBlinkHalfPeriod, &lightstimerusing::lightredon);
}

// Books lightredoff, which books this again. The booking does not depend on the light, so the loop
// goes on even while there is none to write.
void lightstimerusing::lightredon() {
    if (Light* l = lights.empty() ? nullptr : lights.front().get()) l->intensity = kBlinkOn;
    invokeAfter(kBlinkHalfPeriod, &lightstimerusing::lightredoff);
}

void lightstimerusing::lightredoff() {
    if (Light* l = lights.empty() ? nullptr : lights.front().get()) l->intensity = 0;
    invokeAfter(kBlinkHalfPeriod, &lightstimerusing::lightredon);
}

void lightstimerusing::describe(ClassBuilder<lightstimerusing>& c) {
    c.field("lights", &lightstimerusing::lights);
    c.method("lightredon", &lightstimerusing::lightredon).method("lightredoff", &lightstimerusing::lightredoff);
}

void fanrotat::update() { transform().rotate({0, 0, kSpin}); }

void rotationsss::update() {
    if (Prefs::getInt(keys::allfollow) == kFieldWork) transform().rotate({kSpin, 0, 0});
}

void Rotatearrow::update() { transform().rotate({xaxis, yaxis, zaxis}); }

void Rotatearrow::describe(ClassBuilder<Rotatearrow>& c) {
    c.field("xaxis", &Rotatearrow::xaxis).field("yaxis", &Rotatearrow::yaxis).field("zaxis", &Rotatearrow::zaxis);
}

void TOGGLINGBACKANDFORTH::start() {
    min = transform().localPosition().x;
    max = min + kSlideLength;
}

void TOGGLINGBACKANDFORTH::update() {
    Vec3 p = transform().localPosition();
    // Computed from the clock, not added up, so no error gathers: at 2 s the 40 units travelled
    // fold back to 20 past min. The clock does not begin at start(), so a slider made late may
    // join in mid-slide.
    p.x = min + pingPong(static_cast<float>(Time::time()) * kSlideSpeed, max - min);
    transform().setLocalPosition(p);
}

void TOGGLINGBACKANDFORTH::describe(ClassBuilder<TOGGLINGBACKANDFORTH>& c) {
    c.field("min", &TOGGLINGBACKANDFORTH::min).field("max", &TOGGLINGBACKANDFORTH::max);
}

void animatiospeedd::speedUp() {
    if (Animation* a = bike0.get())
        if (AnimationState* s = (*a)[kClip]) s->speed = kAnimationSpeed;
    if (auto* own = gameObject().getComponent<Animation>()) own->play();
}

void animatiospeedd::describe(ClassBuilder<animatiospeedd>& c) { c.field("bike0", &animatiospeedd::bike0); }

void smokeParticles::update() {
    if (ParticleSystem* p = exhaust.get()) p->rateOverTime = exhaustRate * engineRevs;
}

void smokeParticles::describe(ClassBuilder<smokeParticles>& c) {
    c.field("engineRevs", &smokeParticles::engineRevs).field("exhaustRate", &smokeParticles::exhaustRate);
    c.field("exhaust", &smokeParticles::exhaust);
}

void CurvedControls::update() {
    Offset_a2.y -= 0.005f;
    // The wrap drops the overshoot: 0.003 less 0.005 becomes 1, not 0.998.
    if (Offset_a2.y < 0) Offset_a2.y = 1;
    Offset_l2.y += 0.02f;
    if (Offset_l2.y > 1) Offset_l2.y = 0;
    ShaderControls();
}

void CurvedControls::writeBend(Material& m) const {
    m.setVector("_QOffset_cp", shaderVector(Offset_cp));
    m.setVector("_QOffset_a1", shaderVector(Offset_a1));
    m.setVector("_QOffset_l1", shaderVector(Offset_l1));
}

void CurvedControls::ShaderControls() {
    if (slots_.size() != Mats.size()) slots_.assign(Mats.size(), {});
    for (std::size_t i = 0; i < Mats.size(); ++i) {
        Material* m = Mats[i].get();
        if (!m) continue;
        Slots& s = slots_[i];
        // The cached addresses point into one material, so they are forgotten when another takes
        // its place in the list.
        if (s.material != m) s = {m};
        // With direcao off and cp.x at 2 or more, the material keeps the bend last written, while
        // the second wave below still moves.
        if (direcao || Offset_cp.x < 2) {
            if (!s.cp) {
                s.cp = &m->vector("_QOffset_cp");
                s.a1 = &m->vector("_QOffset_a1");
                s.l1 = &m->vector("_QOffset_l1");
            }
            *s.cp = shaderVector(Offset_cp);
            *s.a1 = shaderVector(Offset_a1);
            *s.l1 = shaderVector(Offset_l1);
        }
        if (!s.a2) {
            s.a2 = &m->vector("_QOffset_a2");
            s.l2 = &m->vector("_QOffset_l2");
        }
        *s.a2 = shaderVector(Offset_a2);
        *s.l2 = shaderVector(Offset_l2);
    }
}

// Works only from a flat bend, so a repeated call leaves a bend already set alone. It changes just
// the offsets; ShaderControls carries them to the materials.
void CurvedControls::CurvedStart() {
    if (Offset_cp.y != 0) return;
    Offset_cp.y = -1;
    Offset_a1.y = -1;
    Offset_l1.y = -1;
}

// Writes at once and without the direcao test, so a bend being held back is flattened too.
// Offset_cp.y is 0 afterwards, which lets CurvedStart bend again.
void CurvedControls::BattleShader() {
    Offset_cp = Offset_a1 = Offset_l1 = {};
    for (auto& m : Mats)
        if (m) writeBend(*m);
}

// One run makes one decision, at about even odds; another try needs the sequence started again.
Sequence CurvedControls::MudarDirecao() {
    co_await seconds(15);
    if (Random::range(0, 100) < 50) direcao = !direcao;
}

void CurvedControls::describe(ClassBuilder<CurvedControls>& c) {
    c.field("Offset_cp", &CurvedControls::Offset_cp).field("Offset_a1", &CurvedControls::Offset_a1);
    c.field("Offset_a2", &CurvedControls::Offset_a2).field("Offset_l1", &CurvedControls::Offset_l1);
    c.field("Offset_l2", &CurvedControls::Offset_l2).field("Mats", &CurvedControls::Mats);
    c.field("direcao", &CurvedControls::direcao);
    c.method("ShaderControls", &CurvedControls::ShaderControls).method("CurvedStart", &CurvedControls::CurvedStart);
    c.method("BattleShader", &CurvedControls::BattleShader).method("MudarDirecao", &CurvedControls::startMudarDirecao);
}

TILLMARK_REGISTER(LightSwitch);
TILLMARK_REGISTER(lightstimerusing);
TILLMARK_REGISTER(fanrotat);
TILLMARK_REGISTER(rotationsss);
TILLMARK_REGISTER(Rotatearrow);
TILLMARK_REGISTER(TOGGLINGBACKANDFORTH);
TILLMARK_REGISTER(animatiospeedd);
TILLMARK_REGISTER(smokeParticles);
TILLMARK_REGISTER(CurvedControls);

}  // namespace tillmark
