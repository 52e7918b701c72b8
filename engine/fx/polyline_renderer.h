#pragma once
// A polyline drawn through points in world space with one width and colour (the throw arc). Fewer than two
// points show nothing. The renderer reads Points(), width and color.

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class TypeRegistry;

class PolylineRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "PolylineRenderer";
  static constexpr int kMaxPoints = 4096;  ///< more is a content or code mistake

  std::vector<Vec3> points;  ///< world space, m
  float width = 0.1f;        ///< m
  Color color{1, 1, 1, 1};

  [[nodiscard]] int PointCount() const { return static_cast<int>(points.size()); }
  /// Keeps the first points and adds points at the origin; a count outside [0, kMaxPoints] is refused with an
  /// error.
  void SetPointCount(int count);
  /// Refuses (error in the log) an index outside the points.
  void SetPoint(int index, const Vec3& position);
  /// The point, or the origin (error in the log) for an index outside the points.
  [[nodiscard]] Vec3 GetPoint(int index) const;
  /// Count and points at once.
  void SetPoints(const std::vector<Vec3>& positions);
  [[nodiscard]] const std::vector<Vec3>& Points() const { return points; }
  /// Whether the line shows: enabled on an active object with at least two points.
  [[nodiscard]] bool IsVisible() const { return IsActiveAndEnabled() && points.size() >= 2; }

  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeRegistry& r);
};

}  // namespace engine
