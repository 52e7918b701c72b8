#pragma once
// What the live camera sees: its pose and lens, and the maths from world to viewport and back. The camera
// brain publishes the live view into the World each frame; the UI (indicators, world-to-screen) reads it.

#include <optional>

#include "engine/core/math.h"

namespace engine {

struct CameraView {
  Vec3 position{0, 0, -10};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60.0f;    ///< vertical, degrees
  float aspect = 9.0f / 16.0f;  ///< width / height
  float nearClip = 0.3f;        ///< m
  float farClip = 1000.0f;      ///< m

  [[nodiscard]] Vec3 Forward() const { return rotation * kForward; }
  /// x, y in [0, 1] across the view (0,0 bottom left) and z the distance in front of the camera along its
  /// forward (negative behind it).
  [[nodiscard]] Vec3 WorldToViewport(const Vec3& world) const;
  /// The world point at viewport (x, y) and distance `depth` in front of the camera.
  [[nodiscard]] Vec3 ViewportToWorld(const Vec3& viewport) const;
  [[nodiscard]] Mat4 ViewMatrix() const;
  [[nodiscard]] Mat4 ProjectionMatrix() const;
};

}  // namespace engine
