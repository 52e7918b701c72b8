/*
 * Makes a convex hull from a point list or from the hexagon preset, with preset_ deciding which.
 * HullPoints gives the unscaled corners; MakeShape scales and checks them, then asks the physics
 * world for a shared hull instead of building its own.
 */
#include "engine/physics/convex_collider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_world.h"

namespace engine {

void ConvexCollider::SetPoints(std::vector<Vec3> points) {
  // Without this, HullPoints would go on returning the hexagon and ignore the new list.
  preset_.clear();
  points_ = std::move(points);
  ShapeChanged();
}

void ConvexCollider::SetHexagon(float radius, float height) {
  preset_ = "hexagon";
  radius_ = radius;
  height_ = height;
  ShapeChanged();
}

std::vector<Vec3> ConvexCollider::HullPoints() const {
  if (preset_ != "hexagon") return points_;
  std::vector<Vec3> out;
  out.reserve(12);
  for (int k = 0; k < 6; ++k) {
    // k = 0 puts a corner at (0, y, radius), k = 1 at about (0.87 radius, y, 0.5 radius); six
    // angles at two heights make 12 points.
    const float a = static_cast<float>(k) * 60.0f * kDeg2Rad;
    for (float y : {-0.5f * height_, 0.5f * height_})
      out.push_back({radius_ * std::sin(a), y, radius_ * std::cos(a)});
  }
  return out;
}

std::shared_ptr<btCollisionShape> ConvexCollider::MakeShape(const Vec3& scale, PhysicsWorld& physics) {
  // The preset is also a registered field, so it can hold a name that SetHexagon never writes.
  if (!preset_.empty() && preset_ != "hexagon") {
    LogError("ConvexCollider on ", Object().Path(), ": unknown preset \"", preset_,
             "\" (known: \"hexagon\")");
    return nullptr;
  }
  // The negated comparisons also refuse NaN, which a plain <= 0 test would let through.
  if (preset_ == "hexagon" && (!(radius_ > 0) || !(height_ > 0) || !std::isfinite(radius_ + height_))) {
    LogError("ConvexCollider on ", Object().Path(), ": the hexagon needs a positive radius and height");
    return nullptr;
  }
  std::vector<Vec3> points = HullPoints();
  for (Vec3& p : points) {
    // The scale goes into the points, so one hexagon at two different scales asks for two
    // different hulls.
    p *= scale;
    if (!IsFinite(p)) {
      LogError("ConvexCollider on ", Object().Path(), ": a point is not a finite number");
      return nullptr;
    }
  }
  if (points.size() < 4) {
    LogError("ConvexCollider on ", Object().Path(), ": a hull needs at least 4 points, got ", points.size());
    return nullptr;
  }
  return physics.SharedHull(points, kMargin);
}

void ConvexCollider::Register(TypeRegistry& r) {
  r.Register<ConvexCollider>("ConvexCollider")
      .Base<Collider>()
      .Field("preset", &ConvexCollider::preset_)
      .Field("points", &ConvexCollider::points_)
      .Field("radius", &ConvexCollider::radius_)
      .Field("height", &ConvexCollider::height_);
}

}  // namespace engine
