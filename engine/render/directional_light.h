#pragma once
// The sun: a directional light shining along its object's forward (+z), with an optional shadow map. The
// renderer uses the first enabled one on an active object; with none, a default light from above and in front
// shines.

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class TypeRegistry;

class DirectionalLight final : public Component {
 public:
  static constexpr const char* kTypeName = "DirectionalLight";

  Color color{0.85f, 0.82f, 0.76f, 1};
  float intensity = 1.0f;  ///< multiplies color, 0..8
  bool shadows = true;
  float shadowDistance =
      30.0f;  ///< m, the side of the square the shadow map covers, centred where the camera looks
  float shadowStrength = 0.6f;  ///< 0 (no darkening) .. 1 (shadowed surfaces get ambient light only)
  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeRegistry& r);
};

}  // namespace engine
