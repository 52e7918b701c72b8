#pragma once
// The hazard tests' arena: the enemy tests' arena (the player at (0, 1, 0) facing +z, a floor tagged "Ground"
// within ±kGroundHalf, enemies from "ArenaEnemy") with the pools the hazards take from ("LargeExplosive",
// "Asteroid", "Barrel") and a sound manager holding the clips they play. "TestAsteroid" is an armed asteroid
// and "TestBarrel" a barrel tagged "Barel"; both are 1 m across.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/content.h"
#include "game/combat/object_pooler.h"
#include "tests/game/enemy/enemy_arena.h"

namespace game::testing {

/// The enemy content plus an asteroid and a barrel, for one test.
class HazardContent : public EnemyContent {
 public:
  HazardContent() {
    engine::Content& content = *this;
    EXPECT_TRUE(content
                    .AddTemplateText("TestAsteroid", R"({"name": "Asteroid", "layer": 12, "components": [
        {"type": "RigidBody", "mass": 20}, {"type": "SphereCollider", "radius": 0.5},
        {"type": "Puncher", "asteroid": true, "Damagable": true, "punch": "ThrowSound"}]})")
                    .Ok());
    EXPECT_TRUE(
        content
            .AddTemplateText("TestBarrel", R"({"name": "Barrel", "tag": "Barel", "layer": 12, "components": [
        {"type": "RigidBody", "mass": 15}, {"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Barrel"}]})")
            .Ok());
  }
};

using HazardRunner = RunnerWith<HazardContent>;

/// The arena with `extraObjects` (JSON object nodes, comma first).
inline std::string HazardArena(std::string_view extraObjects = "") {
  std::string scene = EnemyArena(extraObjects);
  const auto replace = [&scene](std::string_view from, std::string_view to) {
    const std::size_t at = scene.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    scene.replace(at, from.size(), to);
  };
  replace(R"({"prefabName": "PlayerBombVfx", "prefab": "TestBombVfx", "poolSize": 1})",
          R"({"prefabName": "PlayerBombVfx", "prefab": "TestBombVfx", "poolSize": 1},
      {"prefabName": "LargeExplosive", "prefab": "TestBombVfx", "poolSize": 2},
      {"prefabName": "Asteroid", "prefab": "TestAsteroid", "poolSize": 2},
      {"prefabName": "Barrel", "prefab": "TestBarrel", "poolSize": 2})");
  replace(R"({"type": "SoundManager"})", R"({"type": "SoundManager", "BigExplosion": "BigExplosion",
      "PlayerHurt": "PlayerHurt", "EnemyHurt": "EnemyHurt", "enemydeath": "enemydeath"})");
  return scene;
}

/// The copies of a pool that are out (active).
inline int PoolOut(const std::string& pool) {
  int out = 0;
  for (const auto& copy : *ObjectPooler::instance->Pool(pool)) out += copy->ActiveInHierarchy() ? 1 : 0;
  return out;
}

/// A contact of `other` as the engine reports it to a handler (its collider and body, one point).
inline engine::ContactEvent ContactWith(engine::SceneObject& other) {
  engine::ContactEvent e;
  e.otherObject = &other;
  e.otherCollider = other.GetComponent<engine::Collider>();
  e.otherBody = other.GetComponent<engine::RigidBody>();
  e.points.push_back({});
  return e;
}

}  // namespace game::testing
