/*
 * A box collider that stores only its unscaled full extents; the object's scale is applied
 * whenever a shape is made and never written back.
 */
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class TypeRegistry;

class BoxCollider final : public Collider {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "BoxCollider";
  [[nodiscard]] const Vec3& Size() const { return size_; }
  void SetSize(const Vec3& size);

 protected:
  std::shared_ptr<btCollisionShape> MakeShape(const Vec3& scale, PhysicsWorld& physics) override;

 private:
  Vec3 size_{1};  ///< m, full extents
};

}  // namespace engine
