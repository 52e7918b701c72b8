/*
 * Spawns a row of tiles under its own object, once, on the first frame, using XValue as the
 * running offset.
 */
#include "game/hazards/new_behaviour_script.h"

#include "engine/base/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace game {

void NewBehaviourScript::OnFirstFrame() {
  // A row of 0 or fewer tiles needs no template, so that case is not logged.
  if (Line1 >= 1 && !Tile.Exists()) {
    engine::LogError("NewBehaviourScript on ", Object().Path(), ": no Tile template; no row of ", Line1,
                     " tiles is built");
    return;
  }
  const engine::Vec3 origin = GetTransform().Position();
  for (int i = 0; i < Line1; ++i) {
    engine::SceneObject* tile = GetWorld().Spawn(Tile, &Object());
    if (tile == nullptr) return;  // the spawn logged why; the next would fail the same way
    // With the builder at x 10, XValue 0, spacing 2 and Line1 3, tiles stand at 10, 12 and 14, and
    // XValue ends at 6.
    tile->GetTransform().SetPosition({origin.x + XValue, kRowHeight, origin.z});
    XValue += spacing;
  }
}

void NewBehaviourScript::Register(engine::TypeRegistry& r) {
  r.Register<NewBehaviourScript>(kTypeName)
      .Field("XValue", &NewBehaviourScript::XValue)
      .Field("Line1", &NewBehaviourScript::Line1)
      .Field("Tile", &NewBehaviourScript::Tile)
      .Field("spacing", &NewBehaviourScript::spacing);
}

}  // namespace game
