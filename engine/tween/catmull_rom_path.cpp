/*
 * Turns waypoints into a polyline once, in the constructor, and afterwards looks points up by
 * distance. samples_ and cumulative_ run in parallel: entry i of the second is the length walked
 * to reach sample i. PointAt reads just these two, so the curve formula is not evaluated again
 * while a path is walked.
 */
#include "engine/tween/catmull_rom_path.h"

#include <algorithm>
#include <cmath>

namespace engine {

CatmullRomPath::CatmullRomPath(std::vector<Vec3> waypoints, bool closed, int subdivisions)
    : waypoints_(std::move(waypoints)), closed_(closed) {
  // Keeps waypoints_[0] and samples_.front() valid for the other methods.
  if (waypoints_.empty()) waypoints_.push_back(Vec3(0));
  const int pieces = std::clamp(subdivisions, 1, kMaxSubdivisions);
  samples_.push_back(waypoints_[0]);
  for (int s = 0; s < SegmentCount(); ++s) {
    // Starts at 1 because a segment's t = 0 is the previous segment's last sample. Two segments of
    // 4 pieces give 1 + 2 * 4 = 9 samples.
    for (int i = 1; i <= pieces; ++i)
      samples_.push_back(SegmentPoint(s, static_cast<float>(i) / static_cast<float>(pieces)));
  }
  cumulative_.resize(samples_.size(), 0);
  for (std::size_t i = 1; i < samples_.size(); ++i) {
    const float step = glm::length(samples_[i] - samples_[i - 1]);
    // A non-finite step counts as no length, since adding NaN would spoil the later sums and the
    // sorted order that PointAt searches.
    cumulative_[i] = cumulative_[i - 1] + (std::isfinite(step) ? step : 0.0f);
  }
}

int CatmullRomPath::SegmentCount() const {
  const int n = static_cast<int>(waypoints_.size());
  if (n < 2) return 0;
  return closed_ ? n : n - 1;
}

Vec3 CatmullRomPath::Control(int index) const {
  const int n = static_cast<int>(waypoints_.size());
  // The second modulo brings negative indices into range: with n = 4, index -1 gives (-1 + 4) % 4
  // = 3.
  if (closed_) return waypoints_[static_cast<std::size_t>(((index % n) + n) % n)];
  if (index < 0)
    return 2.0f * waypoints_[0] - waypoints_[1];  // mirrored: the end continues its neighbour's way
  if (index >= n)
    return 2.0f * waypoints_[static_cast<std::size_t>(n - 1)] - waypoints_[static_cast<std::size_t>(n - 2)];
  return waypoints_[static_cast<std::size_t>(index)];
}

Vec3 CatmullRomPath::SegmentPoint(int segment, float t) const {
  if (SegmentCount() == 0) return waypoints_[0];
  segment = std::clamp(segment, 0, SegmentCount() - 1);
  const Vec3 p0 = Control(segment - 1), p1 = Control(segment), p2 = Control(segment + 1),
             p3 = Control(segment + 2);
  const float t2 = t * t, t3 = t2 * t;
  // Gives p1 at t = 0 and p2 at t = 1, so the curve passes through the waypoints; p0 and p3 only
  // shape it.
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

Vec3 CatmullRomPath::PointAt(float fraction) const {
  const float total = Length();
  // True for a single point or coinciding waypoints; written negated so that NaN is caught too.
  if (!(total > 0)) return samples_.front();
  const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  const float distance = f * total;
  // Finds the first sample at or beyond the distance. With lengths 0, 2, 6 and fraction 0.5,
  // distance 3 finds i = 2 and t = (3 - 2) / 4 = 0.25 between samples 1 and 2.
  const auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), distance);
  if (it == cumulative_.begin()) return samples_.front();
  if (it == cumulative_.end()) return samples_.back();
  const std::size_t i = static_cast<std::size_t>(it - cumulative_.begin());
  const float span = cumulative_[i] - cumulative_[i - 1];
  const float t = span > 0 ? (distance - cumulative_[i - 1]) / span : 0.0f;
  return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * t;
}

}  // namespace engine
