#pragma once

#include "engine/physics/collider.h"

namespace engine {

class TypeRegistry;

/// A capsule along the object's Y axis.
class CapsuleCollider final : public Collider {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "CapsuleCollider";
  [[nodiscard]] float Radius() const { return radius_; }
  void SetRadius(float radius);
  [[nodiscard]] float Height() const { return height_; }
  void SetHeight(float height);

 protected:
  std::shared_ptr<btCollisionShape> MakeShape(const Vec3& scale, PhysicsWorld& physics) override;

 private:
  float radius_ = 0.5f;  ///< m, scaled by the larger of the x and z scales
  float height_ = 2;     ///< m, total, caps included (never less than twice the radius)
};

}  // namespace engine
