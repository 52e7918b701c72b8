#pragma once
// A virtual camera: a placement the camera brain can make live. It may follow a target (keeping the offset it
// was placed at, so the authored view is kept) and look at a target. The camera moves its own scene object;
// the brain reads that pose. Clearing a target leaves the camera where it is.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class SceneObject;
class TypeRegistry;

/// A camera placement: pose and vertical field of view.
struct CameraPose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60.0f;  ///< vertical, degrees
};

class VirtualCamera : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "VirtualCamera";

  /// The highest priority among active cameras is live; ties go to the most recently activated.
  int priority = 10;
  Ref<SceneObject> follow;    ///< moved with, at followOffset; none: the camera stays where it is
  Ref<SceneObject> lookAt;    ///< turned toward; none: the camera keeps its rotation
  float fieldOfView = 60.0f;  ///< vertical, degrees, clamped to [1, 179]
  Vec3 followOffset{0};       ///< m, world space, camera position minus follow target position
  /// When set, the first target followed measures followOffset from where the camera stands then, so the view
  /// placed in the scene is kept; later targets reuse that offset.
  bool offsetFromPlacement = true;

  /// Follows `target` (nullptr clears), measuring the offset now if it is still to be measured.
  void SetFollow(SceneObject* target);
  void SetLookAt(SceneObject* target);
  void SetPriority(int value) { priority = value; }

  /// Moves this camera's object after its targets (the camera system calls it each frame, step 9).
  void UpdatePose();
  /// The camera's present placement.
  [[nodiscard]] CameraPose Pose() const;
  /// Order of the last activation (larger is later); 0 before the first.
  [[nodiscard]] std::uint64_t ActivationOrder() const { return activationOrder_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void MeasureOffset(const SceneObject& target);

  bool offsetMeasured_ = false;
  std::uint64_t activationOrder_ = 0;
};

}  // namespace engine
