/*
 * Supplies a sphere shape for Bullet, sized from the radius and the object's scale.
 */
#include "engine/physics/sphere_collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

std::shared_ptr<btCollisionShape> SphereCollider::MakeShape(const Vec3& scale, PhysicsWorld&) {
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) gives 1.5.
  // With all axes negative the result is negative and refused below.
  const float r = radius_ * std::max({scale.x, scale.y, scale.z});
  if (!std::isfinite(r) || r <= 0) {
    LogError("SphereCollider on ", Object().Path(), ": radius must be positive, got ", radius_);
    return nullptr;
  }
  return std::make_shared<btSphereShape>(r);
}

void SphereCollider::Register(TypeRegistry& r) {
  r.Register<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius_);
}

}  // namespace engine
