#pragma once
// What a component's OnContact and OnTriggerEnter receive. The pointers are valid for the duration of the
// call only: keep a Ref<> to anything needed later.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

/// One point of a contact, in world space.
struct ContactPoint {
  Vec3 point{0};         ///< m, on the other collider's surface
  Vec3 normal{0, 1, 0};  ///< unit, from the other collider toward this one
  float separation = 0;  ///< m, negative while the two overlap
};

/// Two colliders began to touch; at least one of them belongs to a dynamic body.
struct ContactEvent {
  Collider* collider = nullptr;       ///< this side's collider
  Collider* otherCollider = nullptr;  ///< never null
  RigidBody* otherBody = nullptr;     ///< the other collider's body; null for a static collider
  /// The scene object of the other body, or of the other collider when it has no body (the game tests its
  /// tag).
  SceneObject* otherObject = nullptr;
  std::vector<ContactPoint> points;  ///< at least one
};

/// A collider entered a trigger (either side may be the trigger); at least one side belongs to a body.
struct TriggerEvent {
  Collider* collider = nullptr;        ///< this side's collider
  Collider* otherCollider = nullptr;   ///< never null
  RigidBody* otherBody = nullptr;      ///< the other collider's body, or null
  SceneObject* otherObject = nullptr;  ///< the scene object of the other collider (not of its body)
};

}  // namespace engine
