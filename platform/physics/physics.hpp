#pragma once
// Rigid bodies, colliders, ray-cast wheels, a character controller and ray
// casts over Bullet. The world steps at the engine's fixed 0.02 s; trigger and
// collision contacts found during a step are reported to scripts after it, on
// both colliders' objects and on their rigid bodies' objects. Units are SI:
// metres, kilograms, seconds, newtons; angles at the script level are degrees.
#include "platform/physics/character_controller.hpp"
#include "platform/physics/colliders.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/queries.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/wheel_collider.hpp"
