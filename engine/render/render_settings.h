#pragma once
// The look of the scene around its objects: the sky gradient behind everything and the ambient light. The
// renderer uses the first enabled one on an active object, else these defaults.

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace engine {

class TypeRegistry;

class RenderSettings final : public Component {
 public:
  static constexpr const char* kTypeName = "RenderSettings";

  Color skyTopColor{0.33f, 0.62f, 0.93f, 1};      ///< straight up
  Color skyHorizonColor{0.78f, 0.89f, 0.98f, 1};  ///< at the horizon
  Color skyBottomColor{0.55f, 0.68f, 0.80f, 1};   ///< straight down (seen past the arena's edge)
  Color ambientColor{0.38f, 0.42f, 0.5f, 1};      ///< light every surface gets, on top of the sun
  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeRegistry& r);
};

}  // namespace engine
