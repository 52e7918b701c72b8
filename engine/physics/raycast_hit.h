#pragma once

#include "engine/core/math.h"

namespace engine {

class Collider;
class RigidBody;

/// What a ray cast hit. The pointers are valid until objects are destroyed or leave the world.
struct RaycastHit {
  Collider* collider = nullptr;
  RigidBody* body = nullptr;  ///< the collider's body, or null for a static collider
  Vec3 point{0};              ///< m, world space
  Vec3 normal{0, 1, 0};       ///< unit, world space
  float distance = 0;         ///< m from the ray's origin
};

}  // namespace engine
