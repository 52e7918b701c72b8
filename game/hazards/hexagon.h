#pragma once
// Hexagon: the falling floor. While its object is active (the match controller's level script), a tile chosen
// at random flickers red as a warning and then sinks out of the floor, one tile at a time, until only
// `limitedPlatforms` tiles are left. Deactivating the object stops both sequences wherever they are.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/scene/asset_ref.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace game {

class Hexagon : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Hexagon";
  static constexpr float kFallDepth = 5.0f;     ///< m a tile sinks along world y
  static constexpr float kFallDuration = 0.8f;  ///< s the sinking takes

  std::vector<engine::Ref<engine::SceneObject>>
      AllPlatforms;                           ///< tiles that may still fall; a chosen one leaves
  float waiting_Time = 0;                     ///< s of pause before each choice
  int limitedPlatforms = 0;                   ///< tiles that never fall: choosing stops at this many or fewer
  engine::AssetRef<engine::Material> RedMat;  ///< warning material shown during the flicker
  float flickerDuration = 3;                  ///< s of warning flicker
  float flickerInterval = 0.1f;               ///< s each of the two materials stays on during the flicker
  bool isFlickeringOrFalling = false;         ///< a tile is flickering or falling; one at a time

  void OnFirstFrame() override;

  /// The chooser: every `waiting_Time` seconds, starts the next tile unless one is still busy.
  engine::Sequence PlatformFall();
  /// One tile: flicker between RedMat and its own materials, then sink kFallDepth in kFallDuration.
  engine::Sequence FlickerAndFall(engine::Ref<engine::SceneObject> platform);

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
