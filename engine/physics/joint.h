#pragma once
// Base of the ragdoll joints. A joint holds the body on its own object to `connectedBody` (or to the world
// when that is unset) at `anchor`. The joint's frame is taken from the two objects' poses when it is first
// enabled, and again at the next step whenever `connectedBody`, `anchor` or `axis` changed since (so a joint
// added from code may set them after AddComponent); it acts only while both bodies are dynamic and in the
// world (it is off while the bones are kinematic).

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

class btRigidBody;
class btTypedConstraint;
class btTransform;

namespace engine {

class PhysicsWorld;
class RigidBody;
class TypeRegistry;

class Joint : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "Joint";
  ~Joint() override;

  Ref<RigidBody> connectedBody;  ///< unset: held to the world
  Vec3 anchor{0};                ///< m, in this object's local space
  Vec3 axis{1, 0, 0};            ///< in this object's local space: the hinge axis, or the cone's twist axis

  /// Acting in Bullet now.
  [[nodiscard]] bool Active() const;
  /// The slot of its state in the physics world, or -1 before it has one.
  [[nodiscard]] std::int32_t PhysicsSlot() const { return slot_; }

  void OnEnable() override;
  void OnDisable() override;

  // ---- what the physics world asks of each kind of joint --------------------------------------------------
  /// Builds the constraint from the frames of the joint in each body's space (b may be null: the world).
  [[nodiscard]] virtual btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody* b,
                                                          const btTransform& inA, const btTransform& inB) = 0;
  /// The joint frame's axis that must follow `axis` (Bullet: hinge about z, cone twist about x).
  [[nodiscard]] virtual Vec3 FrameAxis() const = 0;

 private:
  // The handle of its state (frames, constraint) in the physics world, kept until the joint is destroyed.
  PhysicsWorld* physics_ = nullptr;
  std::int32_t slot_ = -1;
};

}  // namespace engine
