/*
 * Narrows the surroundings down to visible targets: a sphere overlap gives the candidates, an
 * angle test keeps those inside the cone, and a ray drops those behind an obstacle. An endless
 * sequence started on the first frame repeats this, and each pass rebuilds the public list.
 * Between passes the list stands still, so an entry can be out of date by the scan interval.
 */
#include "game/combat/field_of_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace game {

namespace {
constexpr float kMinDirectionLength = 0.00001f;  ///< m; shorter offsets have no direction
constexpr double kMinAngleMagnitude = 1e-15;     ///< below this the angle counts as 0
}  // namespace

void FieldOfView::OnFirstFrame() {
  StartSequence("FindTargetsWithDelay", engine::OperationArg{kScanInterval});
}

engine::Sequence FieldOfView::FindTargetsWithDelay(float delay) {
  for (;;) {
    // The wait comes first, so the first scan runs one delay after the start and the list is empty
    // until then, unless someone calls FindVisibleTargets directly.
    co_await engine::Seconds{delay};
    FindVisibleTargets();
  }
}

void FieldOfView::FindVisibleTargets() {
  visibleTargets.clear();
  engine::PhysicsWorld& physics = GetWorld().System<engine::PhysicsWorld>();
  const engine::Vec3 p = GetTransform().Position();
  const engine::Vec3 forward = GetTransform().Forward();
  physics.OverlapSphere(p, viewRadius, targetMask, nearby_);
  for (engine::Collider* collider : nearby_) {
    engine::SceneObject& target = collider->Object();
    // The owner stands at the centre of the sphere, so its own collider would turn up whenever it
    // lies on a target layer.
    if (&target == &Object()) continue;
    const engine::Vec3 offset = target.GetTransform().Position() - p;
    const float distance = glm::length(offset);
    const engine::Vec3 direction = distance > kMinDirectionLength ? offset / distance : engine::Vec3(0);
    // The full three-dimensional angle: a height difference widens it.
    const double magnitude = std::sqrt(static_cast<double>(glm::dot(forward, forward)) *
                                       static_cast<double>(glm::dot(direction, direction)));
    // Stays 0 for a target exactly at the owner's position, which has no direction; such a target
    // passes every cone wider than 0 degrees.
    float angle = 0;
    if (magnitude >= kMinAngleMagnitude) {
      // Rounding can carry the quotient just past 1, where acos gives NaN; the clamp prevents
      // that.
      const double cosine =
          std::clamp(static_cast<double>(glm::dot(forward, direction)) / magnitude, -1.0, 1.0);
      angle = static_cast<float>(std::acos(cosine)) * engine::kRad2Deg;
    }
    // Half the opening lies on either side of forward: a cone of 90 degrees accepts angles below
    // 45. A target 3 m ahead and 4 m up is at about 53 degrees and is left out.
    if (!(angle < viewAngle * 0.5f)) continue;
    // The ray is only as long as the distance to the target, so an obstacle behind the target does
    // not hide it.
    if (physics.Raycast(p, direction, distance, obstacleMask)) continue;
    visibleTargets.emplace_back(&target);
  }
}

engine::Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  // With the owner heading 90 degrees, a local angle of -90 becomes 0 and the result is (0, 0, 1).
  if (!angleIsGlobal) angleInDegrees += GetTransform().EulerAngles().y;
  const float a = angleInDegrees * engine::kDeg2Rad;
  return {std::sin(a), 0, std::cos(a)};
}

void FieldOfView::Register(engine::TypeRegistry& r) {
  r.Register<FieldOfView>("FieldOfView")
      .Field("viewRadius", &FieldOfView::viewRadius)
      .Field("viewAngle", &FieldOfView::viewAngle)
      .Field("targetMask", &FieldOfView::targetMask)
      .Field("obstacleMask", &FieldOfView::obstacleMask)
      .Field("visibleTargets",
             &FieldOfView::visibleTargets)  // rebuilt by every scan; named when an entry is gone
      .Operation("FindVisibleTargets", &FieldOfView::FindVisibleTargets)
      .Operation("FindTargetsWithDelay", &FieldOfView::FindTargetsWithDelay);
}

}  // namespace game
