#pragma once
// A tiny arena for the player and bomb tests: a floor, the pools, the sound singleton, the joystick, the
// aimer, the cameras, and a capsule character with a hip bone and a bomb in its hand. Enemies come from the
// template "TestEnemy" (a complete enemy, its controller on, with no waypoints and a view cone that sees
// nothing, so it stands) and are added per test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animator_controller.h"
#include "engine/scene/content.h"
#include "tests/game/game_runner.h"

namespace game::testing {

/// The game's content plus the templates and the animator every character of these tests uses, for one test:
/// give it to the test's runner.
class CharacterContent : public engine::Content {
 public:
  CharacterContent() : Content(Content::Default().Root()) {
    engine::Content& content = *this;
    EXPECT_TRUE(content
                    .AddTemplateText("TestBomb", R"({"name": "TestBomb", "tag": "Bomb", "components": [
        {"type": "RigidBody", "useGravity": false, "continuousCollision": true},
        {"type": "SphereCollider", "radius": 0.2},
        {"type": "Bomb", "ball": "/", "h": 2, "gravity": -20, "lifeTime": 3}]})")
                    .Ok());
    EXPECT_TRUE(content
                    .AddTemplateText("TestBombVfx", R"({"name": "TestBombVfx", "components": [
        {"type": "ParticleEffect", "bursts": [{"time": 0, "count": 4}]}]})")
                    .Ok());
    EXPECT_TRUE(
        content
            .AddTemplateText("TestEnemy", R"({"name": "Enemy", "tag": "Enemy", "layer": 9, "components": [
        {"type": "RigidBody", "mass": 60, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
        {"type": "CapsuleCollider", "radius": 0.5, "height": 2},
        {"type": "Animator", "controller": "TestCharacter"},
        {"type": "Health", "maxHealth": 100, "enemyHealth": true},
        {"type": "RagdolMaintainer", "hip": "/hip"},
        {"type": "FieldOfView"},
        {"type": "OffScreenIndicator", "enabled": false},
        {"type": "AIMovement", "myBomb": "/hand/bomb", "HealthBar": "/bar", "knockbackTime": 1}],
      "children": [{"name": "Skin0"}, {"name": "Skin1"}, {"name": "Skin2"}, {"name": "Skin3"}, {"name": "Skin4"},
        {"name": "hip", "position": [0, 0.2, 0], "components": [
          {"type": "RigidBody", "mass": 10, "isKinematic": true}, {"type": "SphereCollider", "radius": 0.3}]},
        {"name": "hand", "position": [0, 0.5, 0.9], "children": [{"name": "bomb", "active": false}]},
        {"name": "bar", "position": [0, 3, 0], "active": false}]})")
            .Ok());
    auto controller = engine::AnimatorController::FromText(R"({
        "parameters": [{"name": "Run", "type": "bool"}, {"name": "Throw", "type": "bool"},
                       {"name": "TakeDamage", "type": "trigger"}],
        "layers": [{"name": "Base", "states": [{"name": "idle"}, {"name": "win"}]},
                   {"name": "Play", "weight": 0, "states": [{"name": "empty"}]}]})",
                                                           "TestCharacter", content);
    EXPECT_TRUE(controller.Ok()) << controller.ErrorMessage();
    if (controller.Ok()) content.AddAsset<engine::AnimatorController>("TestCharacter", controller.Take());
  }
};

using CharacterRunner = RunnerWith<CharacterContent>;

/// The arena with the player at (0, 1, 0) facing +z, plus `extraObjects` (JSON object nodes, comma first).
inline std::string CharacterScene(std::string_view extraObjects = "") {
  std::string scene = R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
    {"name": "Pooler", "components": [{"type": "ObjectPooler", "poolItems": [
      {"prefabName": "Bomb", "prefab": "TestBomb", "poolSize": 2},
      {"prefabName": "PlayerBombVfx", "prefab": "TestBombVfx", "poolSize": 1}]}]},
    {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager"}]},
    {"name": "Joystick", "components": [{"type": "Joystick", "useKeyboard": false, "useGamepad": false}]},
    {"name": "Aimer", "tag": "Aimer", "components": [{"type": "ParticleEffect", "playOnEnable": false}],
     "children": [{"name": "Ring", "active": false}]},
    {"name": "Confetti", "tag": "Confetti", "components": [{"type": "ParticleEffect", "playOnEnable": false}]},
    {"name": "FollowCam", "tag": "FollowCam", "position": [0, 10, -8], "components": [{"type": "VirtualCamera"}]},
    {"name": "WonCam", "tag": "WonCam", "position": [0, 3, 5],
     "components": [{"type": "VirtualCamera", "priority": 5}]},
    {"name": "DefaultThrow", "position": [0, 0, 8]},
    {"name": "HealthBar", "position": [0, 3, 0], "active": false},
    {"name": "Player", "tag": "Player", "layer": 8, "position": [0, 1, 0], "components": [
      {"type": "RigidBody", "mass": 60, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
      {"type": "CapsuleCollider", "radius": 0.5, "height": 2},
      {"type": "Animator", "controller": "TestCharacter"},
      {"type": "Health", "maxHealth": 100},
      {"type": "RagdolMaintainer", "hip": "/Player/hip"},
      {"type": "FieldOfView", "viewRadius": 30, "viewAngle": 360, "targetMask": [9]},
      {"type": "PolylineRenderer"},
      {"type": "PlayerMovement", "myBomb": "/Player/hand/bomb", "defaultThrowPos": "/DefaultThrow",
       "HealthBar": "/HealthBar", "trajectoryResolution": 8, "knockbackTime": 1}],
     "children": [
      {"name": "hip", "position": [0, 0.2, 0], "components": [
        {"type": "RigidBody", "mass": 10, "isKinematic": true}, {"type": "SphereCollider", "radius": 0.3}]},
      {"name": "hand", "position": [0, 0.5, 0.9], "children": [{"name": "bomb", "active": false}]}]})";
  scene += extraObjects;
  scene += "]}";
  return scene;
}

/// An enemy node at a position, for CharacterScene's extra objects.
inline std::string EnemyAt(std::string_view name, float x, float z) {
  return std::string(R"(, {"template": "TestEnemy", "name": ")") + std::string(name) + R"(", "position": [)" +
         std::to_string(x) + ", 1, " + std::to_string(z) + "]}";
}

/// A test on the character scene: one world at a time, rebuilt by Build.
class CharacterSceneTest : public ::testing::Test {
 protected:
  /// A fresh world of the scene with `extraObjects`, after its first frame.
  void Build(std::string_view extraObjects = "") {
    run.reset();
    run = std::make_unique<CharacterRunner>(CharacterScene(extraObjects));
    run->Frames(1);
  }

  std::unique_ptr<GameRunner> run;
};

}  // namespace game::testing
