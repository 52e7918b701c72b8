#pragma once
// NewBehaviourScript: the tile row builder. On its first frame it lays `Line1` copies of `Tile` in a straight
// row along world x as its own children, the first at its own x, each `spacing` further on, all at world
// height 0 and at its own z, so a level can build a long bridge instead of placing every tile by hand.

#include "engine/core/component.h"
#include "engine/scene/template_ref.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace game {

class NewBehaviourScript : public engine::Component {
 public:
  static constexpr const char* kTypeName = "NewBehaviourScript";
  static constexpr float kRowHeight = 0;  ///< m, world y of every tile, whatever the builder's height

  float XValue = 0;          ///< m, x offset of the next tile from the builder
  int Line1 = 0;             ///< tiles in the row; none for 0 or less
  engine::TemplateRef Tile;  ///< the tile copied
  float spacing = 0;         ///< m between neighbouring tiles along x; negative builds toward -x

  void OnFirstFrame() override;

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
