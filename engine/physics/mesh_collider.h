#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class TypeRegistry;

/// A static triangle mesh (never part of a moving body). `triangles` holds three vertex indices per triangle.
class MeshCollider final : public Collider {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "MeshCollider";
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);

 protected:
  std::shared_ptr<btCollisionShape> MakeShape(const Vec3& scale, PhysicsWorld& physics) override;
  [[nodiscard]] bool StaticOnly() const override { return true; }

 private:
  std::vector<Vec3> vertices_;  ///< m, local
  std::vector<int> triangles_;
};

}  // namespace engine
