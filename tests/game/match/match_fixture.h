#pragma once
// A small level for match tests: a player character that PlayerMovement can arm, enemies that stand still
// until released, the menu camera, a hazard driver, the sound manager and a screen controller that records
// the match controller's calls with their game time.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/registration.h"
#include "game/ui/ui_manager.h"
#include "tests/game/test_player_objects.h"

namespace game::testing {

/// Stands in for the screens: records what the match controller asks of them.
class UiSpy : public UIManager {
 public:
  struct Call {
    std::string what;  ///< "PlayerWon", "PlayerLose", "EnemyDied 2/3", "SetDeathText 0/3"
    double time = 0;   ///< s of game time
  };
  std::vector<Call> calls;

  void SetDeathText(int killedNumber, int total) override {
    UIManager::SetDeathText(killedNumber, total);
    Record("SetDeathText " + CounterText());
  }
  void EnemyDied(int killedNumber, int total) override {
    UIManager::EnemyDied(killedNumber, total);
    Record("EnemyDied " + CounterText());
  }
  void PlayerWon() override { Record("PlayerWon"); }
  void PlayerLose() override { Record("PlayerLose"); }

  [[nodiscard]] int Count(const std::string& what) const {
    int n = 0;
    for (const Call& c : calls) n += c.what == what ? 1 : 0;
    return n;
  }
  /// Game time of the first such call, or -1.
  [[nodiscard]] double TimeOf(const std::string& what) const {
    for (const Call& c : calls) {
      if (c.what == what) return c.time;
    }
    return -1;
  }

  static void Register() {
    RegisterGameTypes(engine::TypeRegistry::Global());  // the base first, so the spy takes UIManager's fields
    engine::TypeRegistry::Global().Register<UiSpy>("UiSpy").Base<UIManager>();
  }

 private:
  void Record(std::string what) { calls.push_back({std::move(what), GetWorld().Time()}); }
};

struct MatchOptions {
  int enemies = 2;
  bool levelScript = true;
};

/// The level as scene JSON. Enemies are "/Enemy[k]" (or "/Enemy" alone) with 10 hit points: complete
/// characters that stand still once released (no waypoints, a view cone that sees nothing).
inline std::string MatchScene(MatchOptions o = {}) {
  std::string enemies;
  for (int i = 0; i < o.enemies; ++i) {
    enemies += R"(,
    {"name": "Enemy", "tag": "Enemy", "layer": 9, "position": [)" +
               std::to_string(4 * (i + 1)) + R"(, 1, 6],
     "components": [{"type": "RigidBody"}, {"type": "CapsuleCollider"}, {"type": "Animator"},
                    {"type": "RagdolMaintainer", "hip": "/Enemy[)" +
               std::to_string(i) + R"(]/hip"},
                    {"type": "FieldOfView"}, {"type": "Health", "maxHealth": 10, "enemyHealth": true},
                    {"type": "AIMovement", "enabled": false, "myBomb": "/Enemy[)" +
               std::to_string(i) + R"(]/hip/Bomb", "HealthBar": "/Enemy[)" + std::to_string(i) + R"(]/Bar"},
                    {"type": "OffScreenIndicator", "enabled": false}],
     "children": [{"name": "hip", "position": [0, 0.2, 0], "children": [{"name": "Bomb"}]},
                  {"name": "Bar", "position": [0, 3, 0], "active": false}]})";
  }
  return R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "Managers", "components": [
      {"type": "GameManager", "StartCam": "/StartCam")" +
         std::string(o.levelScript ? R"(, "levelScript": "/Hazards")" : "") + R"(},
      {"type": "UiSpy", "DeathCounter": "/Canvas/Counter", "scoreText": "/Canvas/Counter"}]},
    {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "SoundManager", "PlayerDeath": "PlayerDeath", "enemydeath": "enemydeath"}]},
    {"name": "StartCam", "components": [{"type": "VirtualCamera", "priority": 20}]},
    {"name": "FollowCam", "tag": "FollowCam", "components": [{"type": "VirtualCamera"}]},
    {"name": "WonCam", "tag": "WonCam", "components": [{"type": "VirtualCamera", "priority": 1}]},
    {"name": "Hazards", "active": false},
    {"name": "Canvas", "components": [{"type": "Canvas"}],
     "children": [{"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Joystick"}]},
                  {"name": "Counter", "components": [{"type": "RectTransform"}, {"type": "RichTextLabel"}]}]},
)" + TestPlayerObjects() +
         enemies + R"(
  ]})";
}

}  // namespace game::testing
