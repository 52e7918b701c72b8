#pragma once
// Level: one entry of the level selection, edited in the scene. The name is both what the player reads and
// the name of the level's scene in the build list, so a level is loaded by its name and never by a file path.

#include <string>

#include "engine/core/field_traits.h"
#include "engine/scene/asset_ref.h"
#include "engine/ui/sprite.h"

namespace game {

struct Level {
  std::string levelName;                        ///< shown to the player; the scene's name in the build list
  engine::AssetRef<engine::Sprite> levelImage;  ///< the level's picture

  static void Describe(engine::StructBuilder<Level>& b);
};

}  // namespace game
