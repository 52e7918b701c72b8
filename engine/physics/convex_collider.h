#pragma once

#include <string>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class TypeRegistry;

/// The convex hull of a point list, or a preset: "hexagon", a hexagonal prism of `radius` (centre to corner,
/// a corner on +z) and `height` along Y (the floor tile). Identical hulls share one Bullet shape.
class ConvexCollider final : public Collider {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "ConvexCollider";
  static constexpr float kMargin = 0.005f;  ///< m; Bullet puts a hull's margin outside it, so keep it thin

  [[nodiscard]] const std::vector<Vec3>& Points() const { return points_; }
  void SetPoints(std::vector<Vec3> points);
  void SetHexagon(float radius, float height);

  /// The points the hull is built from (the preset's or the list's), unscaled.
  [[nodiscard]] std::vector<Vec3> HullPoints() const;

 protected:
  std::shared_ptr<btCollisionShape> MakeShape(const Vec3& scale, PhysicsWorld& physics) override;

 private:
  std::string preset_;        ///< "" (use points) or "hexagon"
  std::vector<Vec3> points_;  ///< m, local
  float radius_ = 0.5f;       ///< m, for the preset
  float height_ = 0.2f;       ///< m, for the preset
};

}  // namespace engine
