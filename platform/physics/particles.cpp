/*
 * Emits, moves and retires particles once per physics step and tells scripts which objects they
 * hit. Enabling joins the current world, whose step calls simulate(); disabling leaves it and
 * drops the live particles. Within simulate(), emission comes first, then every particle ages and
 * flies, and the hits gathered on the way go out last, when the particle list is no longer being
 * walked. Objects are remembered by id, since a script called for one hit may destroy the object
 * of the next.
 */
#include "platform/physics/particles.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.hpp"

namespace tillmark {

ParticleSystem::~ParticleSystem() {
    if (world_) world_->remove(*this);
}

void ParticleSystem::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) {
        world_ = w;
        w->add(*this);
    }
}

void ParticleSystem::onDisable() {
    if (world_) world_->remove(*this);
    world_ = nullptr;
    particles_.clear();
}

void ParticleSystem::emit() {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Transform& t = transform();
    float spread = std::clamp(coneAngle, 0.0f, 89.0f);
    // Two independent tilts, each up to the spread: with a spread of 10, draws of 0.5 and -1 turn
    // the forward axis by 5 and -10 degrees.
    Quat tilt = Quat::angleAxis(unit(random_) * spread, {1, 0, 0}) * Quat::angleAxis(unit(random_) * spread, {0, 1, 0});
    Vec3 dir = t.rotation() * (tilt * Vec3{0, 0, 1});
    // Room for the most the system may hold, once: a puff that grows with the
    // throttle never reallocates mid-level.
    if (particles_.capacity() == 0) particles_.reserve(static_cast<std::size_t>(std::clamp(maxParticles, 1, 4096)));
    particles_.push_back({t.position(), dir * startSpeed, 0, std::max(0.0f, startLifetime), startSize * sizeScale});
}

void ParticleSystem::simulate(float dt) {
    if (!isActiveAndEnabled()) return;
    if (emitting && rateOverTime > 0) {
        // Fractions of a particle carry over between steps: a rate of 10 at a step of 0.02 owes
        // 0.2, so about every fifth step emits one.
        owed_ += rateOverTime * std::max(emissionScale, 0.0f) * dt;
        while (owed_ >= 1) {
            owed_ -= 1;
            // The debt is paid even when the system is full, so no burst follows once room
            // appears.
            if (static_cast<int>(particles_.size()) < maxParticles) emit();
        }
    } else {
        owed_ = 0;
    }
    hitThisStep_.clear();
    Vec3 g = Physics::gravity() * gravityModifier;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        bool dead = p.age >= p.lifetime;
        if (!dead) {
            p.velocity += g * dt;
            Vec3 step = p.velocity * dt;
            float len = step.length();
            RaycastHit hit;
            // The ray covers the whole step, so a fast particle cannot jump over a thin collider.
            if (collision && len > 0 && Physics::raycast(p.position, step, hit, len, false)) {
                dead = true;
                GameObject* o = hit.gameObject;
                if (o && std::find(hitThisStep_.begin(), hitThisStep_.end(), o->id()) == hitThisStep_.end()) {
                    hitThisStep_.push_back(o->id());
                }
            } else {
                p.position += step;
            }
        }
        if (dead) {
            // The last particle fills the gap and i stays put, so the moved one is still simulated
            // this step.
            particles_[i] = particles_.back();
            particles_.pop_back();
        } else {
            ++i;
        }
    }
    // Reports go out after the whole system moved; a script may switch it off.
    ObjectId self = gameObject().id();
    for (std::size_t k = 0; k < hitThisStep_.size(); ++k) {
        auto* me = static_cast<GameObject*>(Object::resolve(self));
        auto* other = static_cast<GameObject*>(Object::resolve(hitThisStep_[k]));
        if (!me || !other || other->pendingDestroy()) continue;
        auto tell = [](GameObject& target, GameObject& arg) {
            for (std::size_t i = 0; i < target.components().size(); ++i)
                if (auto* s = dynamic_cast<Script*>(target.components()[i].get()); s && s->isActiveAndEnabled())
                    s->onParticleCollision(arg);
        };
        tell(*me, *other);
        if (other != me) tell(*other, *me);
    }
}

void ParticleSystem::describe(ClassBuilder<ParticleSystem>& c) {
    c.field("emitting", &ParticleSystem::emitting)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("startSize", &ParticleSystem::startSize)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("coneAngle", &ParticleSystem::coneAngle)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("collision", &ParticleSystem::collision);
}

TILLMARK_REGISTER(ParticleSystem);

}  // namespace tillmark
