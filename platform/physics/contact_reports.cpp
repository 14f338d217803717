// Contact pairs and the reports after a step: trigger enter, stay and exit,
// and collision enter, to both colliders' objects and their bodies' objects.
#include <algorithm>
#include <utility>

#include "platform/physics/world_state.hpp"

namespace tillmark {

namespace {

std::uint64_t pairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

}  // namespace

// Pairs touching after this step, against the last step's, as events.
namespace {

// This step's pairs are few (a vehicle's wheels and body, a tool over a few
// cells): a look along the vector costs less than a hash set's node a pair.
bool addPair(std::vector<std::uint64_t>& pairs, std::uint64_t key) {
    if (std::find(pairs.begin(), pairs.end(), key) != pairs.end()) return false;
    pairs.push_back(key);
    return true;
}

bool hadPair(const std::vector<std::uint64_t>& sorted, std::uint64_t key) {
    return std::binary_search(sorted.begin(), sorted.end(), key);
}

}  // namespace

void PhysicsWorld::collectContacts() {
    Impl& m = *impl_;
    m.triggersNow.clear();
    m.collisionsNow.clear();
    m.events.clear();
    int manifolds = m.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* oa = pm->getBody0();
        const btCollisionObject* ob = pm->getBody1();
        bool trigger = isTriggerObject(oa) || isTriggerObject(ob);
        for (int k = 0; k < pm->getNumContacts(); ++k) {
            const btManifoldPoint& pt = pm->getContactPoint(k);
            if (pt.getDistance() > 0) continue;
            auto [ca, sa] = colliderOf(oa, pt.m_index0);
            auto [cb, sb] = colliderOf(ob, pt.m_index1);
            if (sa < 0 || sb < 0) continue;
            std::uint64_t key = pairKey(sa, sb);
            if (trigger) {
                if (addPair(m.triggersNow, key))
                    m.events.push_back({hadPair(m.triggers, key) ? Impl::EventKind::Stay : Impl::EventKind::Enter,
                                        ca->id(), cb->id(), {}, {}, {}});
            } else if (oa->getUserIndex() != kCharacter && ob->getUserIndex() != kCharacter) {
                if (addPair(m.collisionsNow, key) && !hadPair(m.collisions, key)) {
                    Vec3 va{}, vb{};
                    if (auto* r = ca->attachedRigidbody()) va = r->pointVelocity(fromBt(pt.getPositionWorldOnA()));
                    if (auto* r = cb->attachedRigidbody()) vb = r->pointVelocity(fromBt(pt.getPositionWorldOnB()));
                    m.events.push_back({Impl::EventKind::Collide, ca->id(), cb->id(), fromBt(pt.getPositionWorldOnB()),
                                        fromBt(pt.m_normalWorldOnB), va - vb});
                }
            }
        }
    }
    std::sort(m.triggersNow.begin(), m.triggersNow.end());
    std::sort(m.collisionsNow.begin(), m.collisionsNow.end());
    for (std::uint64_t key : m.triggers) {
        if (hadPair(m.triggersNow, key)) continue;
        Collider* a = m.slotCollider(static_cast<int>(key >> 32));
        Collider* b = m.slotCollider(static_cast<int>(key & 0xffffffffu));
        if (a && b) m.events.push_back({Impl::EventKind::Exit, a->id(), b->id(), {}, {}, {}});
    }
    std::swap(m.triggers, m.triggersNow);
    std::swap(m.collisions, m.collisionsNow);
}

void PhysicsWorld::reportContacts() {
    Impl& m = *impl_;
    // Reported after the step, to both sides and their bodies; a collider that
    // was switched off or destroyed by an earlier report says nothing more.
    std::vector<Impl::Event> events = std::move(m.events);
    m.events.clear();
    for (const Impl::Event& e : events) {
        for (int side = 0; side < 2; ++side) {
            auto* self = static_cast<Collider*>(Object::resolve(side == 0 ? e.a : e.b));
            auto* other = static_cast<Collider*>(Object::resolve(side == 0 ? e.b : e.a));
            if (!reporting(self) || !reporting(other)) break;
            GameObject* targets[2] = {&self->gameObject(), nullptr};
            if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
            Collision col{other, &other->gameObject(), e.point, side == 0 ? e.normal : -e.normal,
                          side == 0 ? e.relativeVelocity : -e.relativeVelocity};
            for (GameObject* target : targets) {
                if (!target) continue;
                forScripts(*target, [&](Script& s) {
                    if (!reporting(other)) return;
                    switch (e.kind) {
                        case Impl::EventKind::Enter: s.onTriggerEnter(*other); break;
                        case Impl::EventKind::Stay: s.onTriggerStay(*other); break;
                        case Impl::EventKind::Exit: s.onTriggerExit(*other); break;
                        case Impl::EventKind::Collide: s.onCollisionEnter(col); break;
                    }
                });
            }
        }
    }
    m.events = std::move(events);
}

}  // namespace tillmark
