#pragma once
// The enemy tests' arena: the player scene of the player tests plus a floor tagged "Ground" (x and z within
// ±kGroundHalf; the untagged floor around it catches whoever walks off) and enemies from the template
// "ArenaEnemy": a complete enemy with a ground probe 1 m ahead of its feet, a bomb in its hand, a bar, five
// skins, a hip bone and an arm bone reaching 1.5 m to its right, thrower index 2 and 100 hit points. Its
// controller and indicator are off, as in the levels; Release switches them on.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/ui/off_screen_indicator.h"
#include "game/combat/object_pooler.h"
#include "game/enemy/ai_movement.h"
#include "tests/game/game_runner.h"
#include "tests/game/player/character_scene.h"

namespace game::testing {

inline constexpr float kGroundHalf = 7;  ///< m, half the side of the "Ground" floor

/// The character content plus "ArenaEnemy", for one test.
class EnemyContent : public CharacterContent {
 public:
  EnemyContent() {
    EXPECT_TRUE(AddTemplateText("ArenaEnemy", R"({"name": "Enemy", "tag": "Enemy", "layer": 9, "components": [
        {"type": "RigidBody", "mass": 60, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
        {"type": "CapsuleCollider", "radius": 0.5, "height": 2},
        {"type": "Animator", "controller": "TestCharacter"},
        {"type": "Health", "maxHealth": 100, "enemyHealth": true},
        {"type": "RagdolMaintainer", "hip": "/hip"},
        {"type": "FieldOfView", "viewRadius": 20, "viewAngle": 360, "targetMask": [8]},
        {"type": "OffScreenIndicator", "enabled": false},
        {"type": "AIMovement", "enabled": false, "detectPoint": "/probe", "platdormDetectRadius": 0.3,
         "platformLayerMask": [0], "myBomb": "/hand/bomb", "HealthBar": "/bar", "knockbackTime": 2,
         "PlayerIndex": 2, "bombCooldownSpeed": 1}],
      "children": [{"name": "Skin0"}, {"name": "Skin1"}, {"name": "Skin2"}, {"name": "Skin3"}, {"name": "Skin4"},
        {"name": "hip", "position": [0, 0.2, 0], "components": [
          {"type": "RigidBody", "mass": 10, "isKinematic": true}, {"type": "SphereCollider", "radius": 0.3}]},
        {"name": "arm", "position": [1.5, 0.5, 0], "components": [
          {"type": "RigidBody", "mass": 5, "isKinematic": true}, {"type": "SphereCollider", "radius": 0.2}]},
        {"name": "hand", "position": [0, 0.5, 0.9], "children": [{"name": "bomb", "active": false}]},
        {"name": "bar", "position": [0, 3, 0], "active": false},
        {"name": "probe", "position": [0, -1, 1]}]})")
                    .Ok());
  }
};

using EnemyRunner = RunnerWith<EnemyContent>;

/// An "ArenaEnemy" at (x, 1, z); `set` is JSON for the root's components ("\"AIMovement\": {...}"), or empty.
inline std::string ArenaEnemyAt(std::string_view name, float x, float z, std::string_view set = "") {
  std::string node = R"(, {"template": "ArenaEnemy", "name": ")" + std::string(name) + R"(", "position": [)" +
                     std::to_string(x) + ", 1, " + std::to_string(z) + "]";
  if (!set.empty()) node += R"(, "set": {"": {)" + std::string(set) + "}}";
  return node + "}";
}

/// A waypoint node at a position.
inline std::string WaypointAt(std::string_view name, float x, float y, float z) {
  return R"(, {"name": ")" + std::string(name) + R"(", "tag": "WayPoints", "position": [)" +
         std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]}";
}

/// The player scene with the "Ground" floor and `extraObjects`.
inline std::string EnemyArena(std::string_view extraObjects = "") {
  const std::string side = std::to_string(2 * kGroundHalf);
  std::string extra = R"(, {"name": "Ground", "tag": "Ground", "position": [0, -0.25, 0],
      "components": [{"type": "BoxCollider", "size": [)" +
                      side + ", 0.5, " + side + "]}]}";
  extra += extraObjects;
  return CharacterScene(extra);
}

/// Switches an enemy's controller and indicator on, as the match start does.
inline AIMovement* Release(GameRunner& run, std::string_view path) {
  engine::SceneObject* enemy = run.Find(path);
  auto* ai = run.Get<AIMovement>(path);
  ai->SetEnabled(true);
  enemy->GetComponent<engine::OffScreenIndicator>()->SetEnabled(true);
  return ai;
}

/// Pool copies of "Bomb" that are out (taken and not yet returned).
inline int BombsOut() {
  int out = 0;
  for (const auto& copy : *ObjectPooler::instance->Pool("Bomb")) out += copy->ActiveInHierarchy() ? 1 : 0;
  return out;
}

}  // namespace game::testing
