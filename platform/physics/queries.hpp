#pragma once
// What scripts ask the current world: ray casts and its gravity.
#include <limits>

#include "platform/engine/math.hpp"

namespace tillmark {

class Collider;
class GameObject;
class Rigidbody;

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's object
    Rigidbody* rigidbody = nullptr;
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;   // m from the origin
    Vec2 textureCoord{};  // mesh colliders only; (0, 0) elsewhere
};

namespace Physics {
// Nearest hit along the ray within `maxDistance` (m); triggers are hit unless
// `hitTriggers` is false. A zero, negative or NaN distance, or a zero
// direction, hits nothing.
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity(), bool hitTriggers = true);
Vec3 gravity();  // m/s²
}  // namespace Physics

}  // namespace tillmark
