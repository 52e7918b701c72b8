/*
 * Exposes a level's name and picture to the engine's field description.
 */
#include "game/progression/level.h"

namespace game {

void Level::Describe(engine::StructBuilder<Level>& b) {
  b.Field("levelName", &Level::levelName).Field("levelImage", &Level::levelImage);
}

}  // namespace game
