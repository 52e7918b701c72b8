#pragma once
// A body moved by the physics world: mass, velocities, gravity flag, kinematic flag (switchable at run time;
// a body turning dynamic keeps its velocity), move requests resolved in the next step, impulses at the
// centre. Its shape is made of the enabled, solid colliders on its object and on descendants that have no
// body of their own. Setting the object's transform from game code teleports the body at the next step
// (SetPosition and SetRotation do it at once).
//
// The centre of mass is the shape's centre when one collider makes the shape (a bone's capsule that hangs
// below its joint turns about its own middle), and the object's origin when several do. Velocity, impulses
// and forces are the centre of mass's; Position and Rotation, and move requests, are always the object's.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Collider;
class PhysicsWorld;
class TypeRegistry;

class RigidBody final : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "RigidBody";
  RigidBody();
  ~RigidBody() override;

  // ---- settings -------------------------------------------------------------------------------------------
  [[nodiscard]] float Mass() const { return mass_; }
  void SetMass(float kg);
  [[nodiscard]] bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  [[nodiscard]] bool IsKinematic() const { return isKinematic_; }
  /// Kinematic: moved by game code and animation, pushes dynamic bodies, feels nothing. Dynamic again: keeps
  /// the velocity it moved with.
  void SetKinematic(bool kinematic);
  /// Rotation about each world axis frozen (the character root stays upright).
  void SetFreezeRotation(bool x, bool y, bool z);
  [[nodiscard]] bool FreezeRotationX() const { return freezeRotationX_; }
  [[nodiscard]] bool FreezeRotationY() const { return freezeRotationY_; }
  [[nodiscard]] bool FreezeRotationZ() const { return freezeRotationZ_; }
  [[nodiscard]] float Drag() const { return drag_; }
  void SetDrag(float perSecond);
  [[nodiscard]] float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float perSecond);
  [[nodiscard]] bool ContinuousCollision() const { return continuousCollision_; }
  /// Swept collision for small fast bodies (bombs), so they do not tunnel through thin tiles.
  void SetContinuousCollision(bool on);

  // ---- state ----------------------------------------------------------------------------------------------
  [[nodiscard]] Vec3 Velocity() const;  ///< m/s
  void SetVelocity(const Vec3& metresPerSecond);
  [[nodiscard]] Vec3 AngularVelocity() const;  ///< rad/s
  void SetAngularVelocity(const Vec3& radiansPerSecond);
  /// An instantaneous change of momentum at the centre (N·s): the velocity changes by impulse / mass at once.
  void AddImpulse(const Vec3& impulse);
  /// A force at the centre for the next step (N).
  void AddForce(const Vec3& force);
  /// The body's pose (the scene transform's as of the last step, or as set since).
  [[nodiscard]] Vec3 Position() const;
  [[nodiscard]] Quat Rotation() const;
  /// Teleports the body and its object, ignoring everything in between (spawns and resets).
  void SetPosition(const Vec3& position);
  void SetRotation(const Quat& rotation);
  /// Moves the body to `position` during the next step: a kinematic body goes there; a dynamic body is
  /// carried there on top of its own motion and collides on the way. A dynamic body moved by requests walks:
  /// across gravity it keeps only what its contacts leave of its own velocity (an impulse), never anything
  /// from the walk, a wall or a shove; along gravity it still falls.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  /// Never collides with the colliders on `object` or below it (a thrown bomb and its thrower's body); null
  /// collides with everything again. Takes effect at once, also for pairs already touching.
  void IgnoreCollisionsWith(SceneObject* object);
  [[nodiscard]] SceneObject* IgnoredObject() const { return ignored_.Get(); }
  [[nodiscard]] bool IsSleeping() const;
  void WakeUp();
  /// In the physics world (enabled, its object active).
  [[nodiscard]] bool InWorld() const;
  /// The colliders that make its shape (solid, enabled), by Serial.
  [[nodiscard]] const std::vector<Collider*>& ShapeColliders() const;
  /// The slot of its state in the physics world, or -1 before it has one.
  [[nodiscard]] std::int32_t PhysicsSlot() const { return slot_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  /// The physics world that holds this body's Bullet-side state, made on first use.
  PhysicsWorld& Physics();

  // Settings (content fields).
  float mass_ = 1;  ///< kg
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool freezeRotationX_ = false;
  bool freezeRotationY_ = false;
  bool freezeRotationZ_ = false;
  float drag_ = 0;             ///< 1/s, linear velocity damping
  float angularDrag_ = 0.05f;  ///< 1/s
  bool continuousCollision_ = false;

  Ref<SceneObject> ignored_;  ///< see IgnoreCollisionsWith
  // The handle of this body's state in the physics world (which keeps it until the body is destroyed, so a
  // body disabled and enabled again keeps its velocity).
  PhysicsWorld* physics_ = nullptr;
  std::int32_t slot_ = -1;
};

}  // namespace engine
