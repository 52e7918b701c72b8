#pragma once
// The camera brain sits on the real camera. Each frame (step 9) the camera system moves the brain's object to
// the live virtual camera's pose, blended and shaken, and publishes that view into the World.

#include "engine/core/component.h"

namespace engine {

class TypeRegistry;

class CameraBrain : public Component {
 public:
  static constexpr const char* kTypeName = "CameraBrain";
  static constexpr float kDefaultBlendTime = 1.0f;  ///< s

  /// Seconds of game time a change of live camera takes, eased in and out; 0 cuts.
  float blendTime = kDefaultBlendTime;
  float fieldOfView = 60.0f;  ///< vertical, degrees, used while no virtual camera is live
  float nearClip = 0.3f;      ///< m
  float farClip = 1000.0f;    ///< m

  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeRegistry& r);
};

}  // namespace engine
