/*
 * Builds a Bullet box from the size set in code or through the registered field; the value is
 * checked when the shape is made, not when it is set.
 */
#include "engine/physics/box_collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/bullet_math.h"

namespace engine {

void BoxCollider::SetSize(const Vec3& size) {
  size_ = size;
  ShapeChanged();
}

std::shared_ptr<btCollisionShape> BoxCollider::MakeShape(const Vec3& scale, PhysicsWorld&) {
  // Bullet takes half extents, and abs accepts a mirrored scale: size 2 at scale -3 gives 3.
  const Vec3 half = glm::abs(size_ * scale) * 0.5f;
  if (!IsFinite(half) || half.x <= 0 || half.y <= 0 || half.z <= 0) {
    LogError("BoxCollider on ", Object().Path(), ": size must be positive, got (", size_.x, ", ", size_.y,
             ", ", size_.z, ")");
    return nullptr;
  }
  return std::make_shared<btBoxShape>(ToBullet(half));
}

void BoxCollider::Register(TypeRegistry& r) {
  r.Register<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size_);
}

}  // namespace engine
