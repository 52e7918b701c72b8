#pragma once
// EnemySpawner: the level's random enemy line-up. On its first frame it gives every spawn point its own
// enemy, drawn from the templates without repeating one, so each visit of a level shows a different line-up.
// The copies are free scene objects tagged "Enemy", which the match controller counts when the match starts.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/scene/template_ref.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class EnemySpawner : public engine::Component {
 public:
  static constexpr const char* kTypeName = "EnemySpawner";

  std::vector<engine::TemplateRef> enemies;  ///< complete enemies, controller and indicator disabled
  /// The spawn points: each gives a world position and rotation. No more of them than enemies.
  std::vector<engine::Ref<engine::SceneObject>> waypoints;

  /// The line-up: one drawn template per spawn point, in spawn-point order, or nothing with an error when
  /// there are fewer templates than spawn points.
  void OnFirstFrame() override;

  /// `count` distinct entries of `enemies` in random order (from the engine's random source). Asking for
  /// more than there are, or fewer than none, logs an error and gives an empty list.
  [[nodiscard]] static std::vector<engine::TemplateRef> SelectRandomEnemies(
      const std::vector<engine::TemplateRef>& enemies, int count);

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
