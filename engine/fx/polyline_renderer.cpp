/*
 * Edits a line's points behind bounds checks and lists the line with the effects system while it
 * is enabled. A refused call logs an error with the object's path and leaves the points as they
 * were.
 */
#include "engine/fx/polyline_renderer.h"

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/fx/fx_system.h"

namespace engine {

void PolylineRenderer::OnEnable() { FxSystem::Of(GetWorld()).Add(this); }

void PolylineRenderer::OnDisable() {
  // Looks the system up without assuming it exists, since there may be none to leave.
  if (FxSystem* system = GetWorld().FindSystem<FxSystem>()) system->Remove(this);
}

void PolylineRenderer::SetPointCount(int count) {
  if (count < 0 || count > kMaxPoints) {
    LogError("PolylineRenderer on ", Object().Path(), ": point count ", count, " outside 0..", kMaxPoints);
    return;
  }
  // Growing from 2 to 3 points draws a segment to the world origin until SetPoint places the new
  // one; shrinking discards the points at the end.
  points.resize(static_cast<std::size_t>(count), Vec3{0});
}

void PolylineRenderer::SetPoint(int index, const Vec3& position) {
  if (index < 0 || index >= PointCount()) {
    LogError("PolylineRenderer on ", Object().Path(), ": point ", index, " outside its ", PointCount(),
             " points");
    return;
  }
  points[static_cast<std::size_t>(index)] = position;
}

Vec3 PolylineRenderer::GetPoint(int index) const {
  if (index < 0 || index >= PointCount()) {
    LogError("PolylineRenderer on ", Object().Path(), ": point ", index, " outside its ", PointCount(),
             " points");
    return Vec3{0};
  }
  return points[static_cast<std::size_t>(index)];
}

void PolylineRenderer::SetPoints(const std::vector<Vec3>& positions) {
  // Exactly kMaxPoints is accepted; one more refuses the whole list rather than cutting it short.
  if (positions.size() > static_cast<std::size_t>(kMaxPoints)) {
    LogError("PolylineRenderer on ", Object().Path(), ": ", positions.size(), " points, more than ",
             kMaxPoints);
    return;
  }
  points = positions;
}

void PolylineRenderer::Register(TypeRegistry& registry) {
  registry.Register<PolylineRenderer>("PolylineRenderer")
      .Field("points", &PolylineRenderer::points)
      .Field("width", &PolylineRenderer::width)
      .Field("color", &PolylineRenderer::color)
      .Operation("SetPointCount", &PolylineRenderer::SetPointCount);
}

}  // namespace engine
