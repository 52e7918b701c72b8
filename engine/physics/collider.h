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

class btCollisionObject;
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
  [[nodiscard]] RigidBody* AttachedRigidBody() const { return attachedBody_; }
  /// In the physics world (enabled, object active).
  [[nodiscard]] bool InWorld() const { return physics_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  /// The Bullet shape at this scale (the object's lossy scale); null with an error logged when it cannot be
  /// made.
  [[nodiscard]] virtual std::shared_ptr<btCollisionShape> MakeShape(const Vec3& scale,
                                                                    PhysicsWorld& physics) = 0;
  /// A static triangle mesh cannot be part of a moving body.
  [[nodiscard]] virtual bool StaticOnly() const { return false; }
  /// Size fields changed.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class RigidBody;

  enum class Placement { None, BodyPart, Alone };
  btCollisionShape* Shape();  ///< made on first use

  Vec3 center_{0};  ///< m
  bool isTrigger_ = false;
  float friction_ = kDefaultFriction;  ///< combined with the other side's by averaging
  float bounciness_ = 0;               ///< 0-1, combined by averaging

  PhysicsWorld* physics_ = nullptr;  ///< set while in the world
  RigidBody* attachedBody_ = nullptr;
  Placement placement_ = Placement::None;
  btCollisionObject* alone_ = nullptr;  ///< the collision object of a static collider or a trigger
  std::shared_ptr<btCollisionShape> shape_;
  std::uint64_t syncedVersion_ = 0;
  int layer_ = -1;  ///< layer the filters were set for
  bool placementDirty_ = false;
};

}  // namespace engine
