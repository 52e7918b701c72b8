#include "engine/physics/collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
  if (physics_ != nullptr) physics_->RemoveCollider(*this);
  delete alone_;
}

void Collider::OnEnable() { GetWorld().System<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisable() {
  if (physics_ != nullptr) physics_->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  if (physics_ != nullptr) physics_->MarkColliderDirty(*this);
}

void Collider::SetCenter(const Vec3& center) {
  center_ = center;
  if (physics_ != nullptr) physics_->MarkColliderDirty(*this);
}

void Collider::SetFriction(float friction) {
  friction_ = friction;
  if (physics_ != nullptr) physics_->MarkColliderDirty(*this);
}

void Collider::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  if (physics_ != nullptr) physics_->MarkColliderDirty(*this);
}

void Collider::ShapeChanged() {
  shape_.reset();
  if (physics_ != nullptr) physics_->MarkColliderDirty(*this);
}

btCollisionShape* Collider::Shape() {
  if (!shape_ && physics_ != nullptr) shape_ = MakeShape(glm::abs(GetTransform().LossyScale()), *physics_);
  return shape_.get();
}

void Collider::Register(TypeRegistry& r) {
  r.Register<Collider>("Collider")
      .Field("center", &Collider::center_)
      .Field("isTrigger", &Collider::isTrigger_)
      .Field("friction", &Collider::friction_)
      .Field("bounciness", &Collider::bounciness_);
}

}  // namespace engine
