#include "engine/core/camera_view.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Vec3 CameraView::WorldToViewport(const Vec3& world) const {
  const Vec3 local = glm::inverse(rotation) * (world - position);  // x right, y up, z forward
  const float depth = local.z;
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  const float d = std::abs(depth) > 1e-6f ? depth : 1e-6f;
  const float ndcX = local.x / (d * tanHalf * aspect);
  const float ndcY = local.y / (d * tanHalf);
  return {0.5f + 0.5f * ndcX, 0.5f + 0.5f * ndcY, depth};
}

Vec3 CameraView::ViewportToWorld(const Vec3& viewport) const {
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  const float depth = viewport.z;
  const Vec3 local{(viewport.x * 2 - 1) * depth * tanHalf * aspect, (viewport.y * 2 - 1) * depth * tanHalf,
                   depth};
  return position + rotation * local;
}

Mat4 CameraView::ViewMatrix() const {
  // Our view space looks down +z with +x right; GL looks down -z: mirror z (and x keeps right on screen).
  const Mat4 worldToLocal = glm::mat4_cast(glm::inverse(rotation)) * glm::translate(Mat4(1), -position);
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * worldToLocal;
}

Mat4 CameraView::ProjectionMatrix() const {
  return glm::perspective(fieldOfView * kDeg2Rad, aspect, nearClip, farClip);
}

}  // namespace engine
