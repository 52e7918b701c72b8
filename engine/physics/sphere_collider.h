#pragma once

#include "engine/physics/collider.h"

namespace engine {

class TypeRegistry;

class SphereCollider final : public Collider {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "SphereCollider";
  [[nodiscard]] float Radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  std::shared_ptr<btCollisionShape> MakeShape(const Vec3& scale, PhysicsWorld& physics) override;

 private:
  float radius_ = 0.5f;  ///< m, scaled by the largest axis of the object's scale
};

}  // namespace engine
