/*
 * Derives a canvas's scale, size and canvas-to-world map, and keeps it registered with the UI
 * system while it is enabled. Size divides the window by ScaleFactor, so the two must stay in
 * step. Neither is cached: a resized window or a changed field counts from the next call.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

float SafeSide(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

}  // namespace

float Canvas::ScaleFactor() const {
  if (IsWorldSpace()) return 1;
  const Vec2 screen = GetWorld().ScreenSize();
  const Vec2 ref = referenceResolution;
  // The negated form makes a NaN side give 1 as well; the logarithms below need positive ratios.
  if (!(screen.x > 0 && screen.y > 0 && ref.x > 0 && ref.y > 0)) return 1;
  const float logWidth = std::log2(screen.x / ref.x);
  const float logHeight = std::log2(screen.y / ref.y);
  // With a 2160x1920 window and a 1080x1920 reference the logs are 1 and 0: expand takes the
  // smaller and gives 1, while a match of 0.5 gives 2^0.5, about 1.41.
  if (expand) {
    const float scale = std::exp2(std::min(logWidth, logHeight));
    return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
  }
  const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
  const float scale = std::exp2(logWidth + (logHeight - logWidth) * match);
  return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
}

Vec2 Canvas::Size() const {
  if (IsWorldSpace()) return {SafeSide(referenceResolution.x), SafeSide(referenceResolution.y)};
  return GetWorld().ScreenSize() / ScaleFactor();
}

Mat4 Canvas::CanvasToWorld() const {
  if (!IsWorldSpace()) return Mat4(1);
  // The shift by half the size applies first: on a 100x20 canvas the point (50, 10) lands on the
  // object's position.
  return GetTransform().LocalToWorld() * glm::translate(Mat4(1), Vec3(-Size() * 0.5f, 0));
}

void Canvas::OnEnable() { UiSystem::Of(GetWorld()).AddCanvas(*this); }

void Canvas::OnDisable() {
  if (UiSystem* ui = GetWorld().FindSystem<UiSystem>()) ui->RemoveCanvas(*this);
}

void Canvas::Register(TypeRegistry& r) {
  r.Register<Canvas>("Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("expand", &Canvas::expand)
      .Field("sortOrder", &Canvas::sortOrder);
}

}  // namespace engine
