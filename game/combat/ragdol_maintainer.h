#pragma once
// RagdolMaintainer: switches a character between animated (the animator drives kinematic bones, the main body
// and capsule do the physics) and ragdoll (the bones are free bodies, the main body is frozen and the capsule
// is a trigger). Every character carries one on its root, next to its controller.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"

namespace engine {
class Animator;
class CapsuleCollider;
class Collider;
class RigidBody;
class TypeRegistry;
}  // namespace engine

namespace game {

class RagdolMaintainer : public engine::Component {
 public:
  static constexpr const char* kTypeName = "RagdolMaintainer";
  static constexpr float kFreezeDelay = 5;  ///< s from Stopwait's start to the frozen ragdoll

  engine::Ref<engine::CapsuleCollider> mainCollider;  ///< the root's own capsule
  engine::Ref<engine::RigidBody> rb;                  ///< the root's own body
  engine::Ref<engine::Animator> anim;                 ///< the root's own animation controller
  /// Every body on the root and its descendants active at creation, the root's own included.
  std::vector<engine::Ref<engine::RigidBody>> limbsBody;
  /// Every collider on the root and its descendants active at creation, mainCollider included.
  std::vector<engine::Ref<engine::Collider>> limbsCollider;
  /// The skeleton's hip bone: the character's visual centre, followed by cameras, bars and the aimer.
  engine::Ref<engine::SceneObject> hip;

  /// Collects the parts, goes animated and makes the capsule solid.
  void OnCreate() override;

  void GetComponents();
  void TurnOnRagdoll();
  void TurnOffRagdoll();
  /// Animated again, with the root moved to where the hip lies and stood upright.
  void ResetPos();
  /// Freezes every bone and the root kFreezeDelay seconds after it starts.
  engine::Sequence Stopwait();
  /// Starts Stopwait on this component.
  void StopFalling();

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
