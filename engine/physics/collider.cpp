/*
 * Ties a collider component to its state in the physics world. The first enable obtains a slot and
 * adds the collider; disabling removes it but keeps the slot for the next enable, and the
 * destructor releases it. The setters store their value and notify the physics world only once
 * that handle exists.
 */
#include "engine/physics/collider.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
  if (physics_ != nullptr) physics_->ReleaseCollider(*this);
}

PhysicsWorld& Collider::Physics() {
  if (physics_ == nullptr) {
    PhysicsWorld& world = GetWorld().System<PhysicsWorld>();
    // The slot and the pointer are set together, so a non-null physics_ means that slot_ has been
    // assigned.
    slot_ = world.NewCollider(*this);
    physics_ = &world;
  }
  return *physics_;
}

void Collider::OnEnable() { Physics().AddCollider(*this); }

void Collider::OnDisable() {
  if (physics_ != nullptr) physics_->RemoveCollider(*this);
}

RigidBody* Collider::AttachedRigidBody() const {
  return physics_ != nullptr ? physics_->AttachedBodyOf(*this) : nullptr;
}

bool Collider::InWorld() const { return physics_ != nullptr && physics_->ColliderInWorld(*this); }

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  // The last argument tells whether the shape itself changed: false here and in the setters below,
  // true only from ShapeChanged, which derived colliders call when their dimensions change.
  if (physics_ != nullptr) physics_->ColliderChanged(*this, false);
}

void Collider::SetCenter(const Vec3& center) {
  center_ = center;
  if (physics_ != nullptr) physics_->ColliderChanged(*this, false);
}

void Collider::SetFriction(float friction) {
  friction_ = friction;
  if (physics_ != nullptr) physics_->ColliderChanged(*this, false);
}

void Collider::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  if (physics_ != nullptr) physics_->ColliderChanged(*this, false);
}

void Collider::ShapeChanged() {
  if (physics_ != nullptr) physics_->ColliderChanged(*this, true);
}

void Collider::Register(TypeRegistry& r) {
  r.Register<Collider>("Collider")
      .Field("center", &Collider::center_)
      .Field("isTrigger", &Collider::isTrigger_)
      .Field("friction", &Collider::friction_)
      .Field("bounciness", &Collider::bounciness_);
}

}  // namespace engine
