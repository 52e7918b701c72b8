/*
 * Finds where to put an edge arrow for a world point the live camera cannot see. Current()
 * projects the point, returns a hidden Placement when it lies in view, and otherwise slides from
 * the window's centre along the point's direction until it meets the inset edge. Nothing is kept
 * between calls; enabling and disabling only tell the UiSystem about this component.
 */
#include "engine/ui/off_screen_indicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

void OffScreenIndicator::OnEnable() { UiSystem::Of(GetWorld()).AddIndicator(*this); }

void OffScreenIndicator::OnDisable() {
  // The system may be missing here, so it is looked up as a pointer and tested.
  if (UiSystem* ui = GetWorld().FindSystem<UiSystem>()) ui->RemoveIndicator(*this);
}

OffScreenIndicator::Placement OffScreenIndicator::Current() const {
  Placement p;
  if (!IsActiveAndEnabled()) return p;
  World& world = GetWorld();
  const std::optional<CameraView>& view = world.LiveView();
  if (!view.has_value()) return p;
  const Vec3 target = GetTransform().Position() + worldOffset;
  if (!IsFinite(target)) return p;
  const Vec3 viewport = view->WorldToViewport(target);
  const bool inFront = viewport.z > view->nearClip;
  if (inFront && viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1) return p;

  const Vec2 screen = world.ScreenSize();
  const UiSystem* ui = world.FindSystem<UiSystem>();
  const Canvas* canvas = ui != nullptr ? ui->TopCanvas() : nullptr;
  const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;

  // The direction from the window's centre, in pixels. Behind the camera the projection mirrors, so take the
  // camera-space offset itself, which points the same way as the projection does in front.
  const Vec3 local = glm::inverse(view->rotation) * (target - view->position);
  const float tanHalf = std::tan(view->fieldOfView * 0.5f * kDeg2Rad);
  Vec2 dir{local.x / (tanHalf * view->aspect) * screen.x * 0.5f, local.y / tanHalf * screen.y * 0.5f};
  if (inFront) dir /= viewport.z;
  // The negated comparison also catches a NaN length.
  if (!(glm::length(dir) > 1e-6f) || !std::isfinite(dir.x) || !std::isfinite(dir.y))
    dir = {0, -1};  // dead behind

  const Vec2 centre = screen * 0.5f;
  // A margin larger than half the window gives 0 rather than a negative extent.
  const Vec2 half = glm::max(centre - Vec2(edgeMargin * scale), Vec2(0));
  const float tx = std::abs(dir.x) > 1e-9f ? half.x / std::abs(dir.x) : INFINITY;
  const float ty = std::abs(dir.y) > 1e-9f ? half.y / std::abs(dir.y) : INFINITY;
  // The nearer edge wins. In a 1920x1080 window with margin 70 at scale 1, half is (890, 470); for
  // dir (100, 100), t is min(8.9, 4.7) and the arrow lands at (1430, 1010).
  const float t = std::min(tx, ty);
  p.visible = true;
  p.screenPosition = centre + dir * (std::isfinite(t) ? t : 0.0f);
  p.canvasPosition = p.screenPosition / scale;
  p.angle = std::atan2(dir.y, dir.x) * kRad2Deg;
  return p;
}

void OffScreenIndicator::Register(TypeRegistry& r) {
  r.Register<OffScreenIndicator>("OffScreenIndicator")
      .Field("arrowSprite", &OffScreenIndicator::arrowSprite)
      .Field("color", &OffScreenIndicator::color)
      .Field("arrowSize", &OffScreenIndicator::arrowSize)
      .Field("edgeMargin", &OffScreenIndicator::edgeMargin)
      .Field("worldOffset", &OffScreenIndicator::worldOffset);
}

}  // namespace engine
