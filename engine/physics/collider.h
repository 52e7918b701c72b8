#pragma once
// Base of the colliders. A collider belongs to the nearest body among its object and the object's parents;
// with none it is static. Enabled and trigger flags may change at run time. Its size is scaled by the
// object's scale when it joins the world (a later scale change needs a disable/enable). A collider on a child
// of its body's object keeps the offset it had when it joined; its layer is its own object's (queries filter
// by it).

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class RigidBody;
class TypeRegistry;

class Collider : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "Collider";
  static constexpr float kDefaultFriction = 0.6f;  ///< also a body's with no solid collider
  Collider();
  ~Collider() override;

  [[nodiscard]] bool IsTrigger() const { return isTrigger_; }
  /// A trigger reports entries and pushes nothing. Takes effect at the next step.
  void SetTrigger(bool trigger);
  /// m, in the object's local space.
  [[nodiscard]] const Vec3& Center() const { return center_; }
  void SetCenter(const Vec3& center);
  [[nodiscard]] float Friction() const { return friction_; }
  void SetFriction(float friction);
  [[nodiscard]] float Bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  /// The body this collider belongs to (its own object's or a parent's), or null when static or out of the
  /// world.
  [[nodiscard]] RigidBody* AttachedRigidBody() const;
  /// In the physics world (enabled, object active).
  [[nodiscard]] bool InWorld() const;
  /// The slot of its state in the physics world, or -1 before it has one.
  [[nodiscard]] std::int32_t PhysicsSlot() const { return slot_; }

  void OnEnable() override;
  void OnDisable() override;

  // ---- what the physics world asks of each kind of collider -----------------------------------------------
  /// The Bullet shape at this scale (the object's lossy scale); null with an error logged when it cannot be
  /// made.
  [[nodiscard]] virtual std::shared_ptr<btCollisionShape> MakeShape(const Vec3& scale,
                                                                    PhysicsWorld& physics) = 0;
  /// A static triangle mesh cannot be part of a moving body.
  [[nodiscard]] virtual bool StaticOnly() const { return false; }

 protected:
  /// Size fields changed.
  void ShapeChanged();

 private:
  /// The physics world that holds this collider's Bullet-side state, made on first use.
  PhysicsWorld& Physics();

  Vec3 center_{0};  ///< m
  bool isTrigger_ = false;
  float friction_ = kDefaultFriction;  ///< combined with the other side's by averaging
  float bounciness_ = 0;               ///< 0-1, combined by averaging

  // The handle of its state in the physics world, kept until the collider is destroyed.
  PhysicsWorld* physics_ = nullptr;
  std::int32_t slot_ = -1;
};

}  // namespace engine
