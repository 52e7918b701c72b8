#pragma once
// A smooth path through waypoints (uniform Catmull-Rom), open or closed (the last waypoint joins the first),
// in three dimensions. Each segment is sampled into `subdivisions` straight pieces, and the path is walked by
// distance along them, so a tween moves along it at an even speed whatever the spacing of the waypoints.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class CatmullRomPath {
 public:
  static constexpr int kMaxSubdivisions = 1000;

  /// No waypoints gives a path that stays at the origin; one stays at that point. Subdivisions are clamped to
  /// 1..kMaxSubdivisions. An open path's ends continue in the direction of their neighbours.
  CatmullRomPath(std::vector<Vec3> waypoints, bool closed, int subdivisions);

  /// The point at a fraction of the path's length (clamped to [0, 1]).
  [[nodiscard]] Vec3 PointAt(float fraction) const;
  /// The point on the curve of segment `segment` at parameter t (Catmull-Rom, before resampling).
  [[nodiscard]] Vec3 SegmentPoint(int segment, float t) const;
  [[nodiscard]] float Length() const { return cumulative_.empty() ? 0 : cumulative_.back(); }
  [[nodiscard]] const std::vector<Vec3>& Samples() const { return samples_; }
  [[nodiscard]] int SegmentCount() const;

 private:
  [[nodiscard]] Vec3 Control(int index) const;

  std::vector<Vec3> waypoints_;
  bool closed_ = false;
  std::vector<Vec3> samples_;
  std::vector<float> cumulative_;  ///< length from the start to each sample
};

}  // namespace engine
