#pragma once
// FieldOfView: the view cone of a character. Five times a second it lists the scene objects inside a cone in
// front of its owner that no obstacle hides. It only finds, never chooses: the controllers pick from the
// list.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"

namespace engine {
class Collider;
class TypeRegistry;
}  // namespace engine

namespace game {

class FieldOfView : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FieldOfView";
  static constexpr float kScanInterval = 0.2f;  ///< s between scans

  float viewRadius = 0;            ///< m, reach of the cone from the owner's position
  float viewAngle = 0;             ///< degrees, full opening of the cone, 0-360
  engine::LayerMask targetMask;    ///< layers whose colliders are candidate targets
  engine::LayerMask obstacleMask;  ///< layers whose colliders block the line of sight
  /// The latest scan: objects carrying a listed collider, in the overlap query's order, duplicates kept. The
  /// list is reused by every scan; readers must not change it.
  std::vector<engine::Ref<engine::SceneObject>> visibleTargets;

  /// Starts the endless scan, "FindTargetsWithDelay", with kScanInterval.
  void OnFirstFrame() override;

  /// One scan; the result replaces the contents of visibleTargets.
  void FindVisibleTargets();
  /// Scans forever, waiting `delay` seconds before each scan; ends only with the owner's deactivation.
  engine::Sequence FindTargetsWithDelay(float delay);
  /// Unit direction in the horizontal plane: 0 degrees is +z, 90 is +x. Unless global, the owner's heading is
  /// added first.
  [[nodiscard]] engine::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

  static void Register(engine::TypeRegistry& r);

 private:
  std::vector<engine::Collider*> nearby_;  ///< the scan's overlap, kept from scan to scan
};

}  // namespace game
