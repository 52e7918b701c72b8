/*
 * Makes a Bullet capsule from a radius and a total height; the setters store any value, and
 * MakeShape does the checking.
 */
#include "engine/physics/capsule_collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

std::shared_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vec3& scale, PhysicsWorld&) {
  // The cross-section must stay round, so the larger scale wins: radius 0.5 with x scale 1 and z
  // scale 2 gives 1.
  const float r = radius_ * std::max(scale.x, scale.z);
  // Radius 0.5 and height 2 leave 1 between the cap centres; a height under twice the radius
  // leaves 0, a sphere.
  const float h = height_ * scale.y;
  if (!std::isfinite(r) || !std::isfinite(h) || r <= 0) {
    LogError("CapsuleCollider on ", Object().Path(), ": radius must be positive, got ", radius_);
    return nullptr;
  }
  // Bullet's height is the distance between the two cap centres.
  return std::make_shared<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
}

void CapsuleCollider::Register(TypeRegistry& r) {
  r.Register<CapsuleCollider>("CapsuleCollider")
      .Base<Collider>()
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_);
}

}  // namespace engine
