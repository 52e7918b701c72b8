/*
 * Fills the spawn points once, on the first frame: a static draw picks as many templates as there
 * are points, then each is spawned at the point with the same index. Too few templates means an
 * error and no enemies at all, not a partly filled level.
 */
#include "game/match/enemy_spawner.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace game {

void EnemySpawner::OnFirstFrame() {
  if (waypoints.size() > enemies.size()) {
    engine::LogError("There are not enough enemies to assign to each waypoint.");
    return;
  }
  const std::vector<engine::TemplateRef> drawn =
      SelectRandomEnemies(enemies, static_cast<int>(waypoints.size()));
  engine::World& world = GetWorld();
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const engine::Transform& point = waypoints[i]->GetTransform();
    world.Spawn(drawn[i], point.Position(), point.Rotation());
  }
}

std::vector<engine::TemplateRef> EnemySpawner::SelectRandomEnemies(
    const std::vector<engine::TemplateRef>& enemies, int count) {
  const int available = static_cast<int>(enemies.size());
  // The draw below never repeats a template, so it would never end with more slots than templates.
  if (count < 0 || count > available) {
    engine::LogError("EnemySpawner: cannot draw ", count, " different enemies from ", available,
                     " templates");
    return {};
  }
  std::vector<engine::TemplateRef> result;
  result.reserve(static_cast<std::size_t>(count));
  // Holds list indices, not templates, so a template listed twice counts as two entries and may be
  // drawn twice.
  std::vector<int> used;
  engine::Random& random = engine::Random::Global();
  while (static_cast<int>(result.size()) < count) {
    // The result indexes the list unchecked, so this relies on Range leaving out its upper bound:
    // with 5 templates r is 0 to 4.
    const int r = random.Range(0, available);
    if (std::find(used.begin(), used.end(), r) != used.end()) continue;  // drawn already: draw again
    used.push_back(r);
    result.push_back(enemies[static_cast<std::size_t>(r)]);
  }
  return result;
}

void EnemySpawner::Register(engine::TypeRegistry& r) {
  r.Register<EnemySpawner>(kTypeName)
      .Field("enemies", &EnemySpawner::enemies)
      .Field("waypoints", &EnemySpawner::waypoints);
}

}  // namespace game
