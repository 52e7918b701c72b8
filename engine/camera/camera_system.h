#pragma once
// The camera system (step 9): moves every active virtual camera after its targets, makes the one with the
// highest priority live (ties: the most recently activated), blends to a newly live one over the brain's
// blend time with smoothstep easing (3t^2 - 2t^3), adds shakes, moves the brain's camera and publishes the
// live view.

#include <cstdint>
#include <vector>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_observer.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine_system.h"
#include "engine/core/ref.h"

namespace engine {

class CameraSystem : public EngineSystem {
 public:
  static constexpr float kShakeFrequencyX = 13.0f;  ///< Hz
  static constexpr float kShakeFrequencyY = 17.0f;  ///< Hz

  explicit CameraSystem(World& world) : EngineSystem(world) {}

  void OnCameras() override;
  void OnSceneUnloaded() override;

  /// The live virtual camera as of the last OnCameras, or nullptr.
  [[nodiscard]] VirtualCamera* LiveCamera() const { return live_.Get(); }
  [[nodiscard]] bool IsBlending() const { return blend_.active; }
  /// 0 to 1 through the present blend (before easing); 1 when not blending.
  [[nodiscard]] float BlendProgress() const;
  /// The pose the brain was given last frame, without shake.
  [[nodiscard]] const CameraPose& OutputPose() const { return output_; }

  /// Shakes the live view by up to `amplitude` m, decaying to nothing over `duration` s of game time. Shakes
  /// add up.
  void Shake(float amplitude, float duration);
  [[nodiscard]] int ActiveShakeCount() const { return static_cast<int>(shakes_.size()); }
  /// The offset the shakes add this frame, in the camera's right/up plane (m).
  [[nodiscard]] Vec3 ShakeOffset() const { return shakeOffset_; }

  void AddObserver(CameraObserver* observer);
  void RemoveObserver(CameraObserver* observer);

  /// Smoothstep, the easing of every blend: 0 at 0, 1 at 1, flat at both ends; t is clamped.
  [[nodiscard]] static float EaseInOut(float t);

  // Used by the components.
  void AddCamera(VirtualCamera* camera);
  void RemoveCamera(VirtualCamera* camera);
  void AddBrain(CameraBrain* brain);
  void RemoveBrain(CameraBrain* brain);
  [[nodiscard]] std::uint64_t NextActivationOrder() { return ++activationCounter_; }

 private:
  struct Blend {
    bool active = false;
    Ref<VirtualCamera> from;  ///< blended from this camera while it exists
    CameraPose fromPose;      ///< else from this frozen pose
    float elapsed = 0;        ///< s
    float duration = 0;       ///< s
  };
  struct ShakeState {
    float amplitude = 0;  ///< m
    float duration = 0;   ///< s
    float age = 0;        ///< s
    float phase = 0;      ///< radians, so shakes started together do not move in step
  };

  [[nodiscard]] VirtualCamera* ChooseLive() const;
  [[nodiscard]] CameraBrain* ActiveBrain() const;
  void StartBlend(VirtualCamera* next, float blendTime);
  [[nodiscard]] Vec3 AdvanceShakes(float dt);
  void Notify(VirtualCamera* live);

  std::vector<Ref<VirtualCamera>> cameras_;
  std::vector<Ref<CameraBrain>> brains_;
  std::vector<CameraObserver*> observers_;
  // This frame's snapshots (a hook may change the lists while they are walked), kept for their capacity.
  std::vector<Ref<VirtualCamera>> updating_;
  std::vector<CameraObserver*> notifying_;
  Ref<VirtualCamera> live_;
  Blend blend_;
  CameraPose output_;
  bool hasOutput_ = false;
  std::vector<ShakeState> shakes_;
  Vec3 shakeOffset_{0};
  std::uint64_t activationCounter_ = 0;
  std::uint64_t shakeCounter_ = 0;
};

}  // namespace engine
