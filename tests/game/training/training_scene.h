#pragma once
// A tiny training level: a floor, the pools, the sound singleton, the joystick, the aimer, the three panels,
// the player with PlayerTraining and a bomb in its hand, and training targets added per test.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/anim/animator_controller.h"
#include "engine/scene/content.h"
#include "tests/game/game_runner.h"

namespace game::testing {

/// The game's content (or the one at `root`) plus the bomb, its effect and the character's animator.
class TrainingContent : public engine::Content {
 public:
  explicit TrainingContent(const std::string& root = Content::Default().Root()) : Content(root) {
    EXPECT_TRUE(AddTemplateText("TestBomb", R"({"name": "TestBomb", "tag": "Bomb", "components": [
        {"type": "RigidBody", "useGravity": false, "continuousCollision": true},
        {"type": "SphereCollider", "radius": 0.2},
        {"type": "Bomb", "ball": "/", "h": 2, "gravity": -20, "lifeTime": 3}]})")
                    .Ok());
    EXPECT_TRUE(AddTemplateText("TestBombVfx", R"({"name": "TestBombVfx", "components": [
        {"type": "ParticleEffect", "bursts": [{"time": 0, "count": 4}]}]})")
                    .Ok());
    auto controller = engine::AnimatorController::FromText(R"({
        "parameters": [{"name": "Run", "type": "bool"}, {"name": "Throw", "type": "bool"}],
        "layers": [{"name": "Base", "states": [{"name": "idle"}]},
                   {"name": "Play", "weight": 0, "states": [{"name": "empty"}]}]})",
                                                           "TestTrainee", *this);
    EXPECT_TRUE(controller.Ok()) << controller.ErrorMessage();
    if (controller.Ok()) AddAsset<engine::AnimatorController>("TestTrainee", controller.Take());
  }
};

using TrainingRunner = RunnerWith<TrainingContent>;

/// A training target at (x, z) (or, not training, a prop that only burns), with a flame child lit on every
/// hit.
inline std::string TargetAt(std::string_view name, float x, float z, bool training = true) {
  const std::string n(name);
  return R"(, {"name": ")" + n + R"(", "tag": "Impact", "position": [)" + std::to_string(x) + ", 0.5, " +
         std::to_string(z) + R"(], "components": [
      {"type": "BoxCollider"},
      {"type": "MeshRenderer", "materials": ["AimRing", "AimRing"]},
      {"type": "OffScreenIndicator"},
      {"type": "ObjectBehaviour", "ObjectToEnable": ["/)" +
         n + R"(/Flames"], "Mats": ["/)" + n + R"("], "burnMat": "Asphalt", "Training": )" +
         (training ? "true" : "false") + R"(}],
     "children": [{"name": "Flames", "active": false}]})";
}

/// The level with the player at (0, 1, 0) facing +z, the throw spot at (0, 0, 8), `totalTarget` targets to
/// down, and `extraObjects` (JSON object nodes, comma first).
inline std::string TrainingScene(int totalTarget, std::string_view extraObjects = "") {
  std::string scene = R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
    {"name": "Pooler", "components": [{"type": "ObjectPooler", "poolItems": [
      {"prefabName": "Bomb", "prefab": "TestBomb", "poolSize": 2},
      {"prefabName": "PlayerBombVfx", "prefab": "TestBombVfx", "poolSize": 1}]}]},
    {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager"}]},
    {"name": "Joystick", "components": [{"type": "Joystick", "useKeyboard": false, "useGamepad": false}]},
    {"name": "Aimer", "components": [{"type": "ParticleEffect", "playOnEnable": false}],
     "children": [{"name": "Ring", "active": false}]},
    {"name": "DefaultThrow", "position": [0, 0, 8]},
    {"name": "MoveCanvas", "active": false},
    {"name": "AimCanvas", "active": false},
    {"name": "Complete", "active": false, "scale": [0.2, 0.2, 0.2]},
    {"name": "Player", "tag": "Player", "position": [0, 1, 0], "components": [
      {"type": "RigidBody", "mass": 60, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
      {"type": "CapsuleCollider", "radius": 0.5, "height": 2},
      {"type": "Animator", "controller": "TestTrainee"},
      {"type": "PolylineRenderer"},
      {"type": "PlayerTraining", "movementTime": 0.5, "myBomb": "/Player/hand/bomb", "MoveCanvas": "/MoveCanvas",
       "AimCanvas": "/AimCanvas", "Aimer": "/Aimer", "bombCooldownSpeed": 1, "defaultThrowPos": "/DefaultThrow",
       "h": 2, "gravity": -20, "trajectoryResolution": 8, "totalTarget": )" +
                      std::to_string(totalTarget) + R"(, "TrainingCompleteCanvas": "/Complete"}],
     "children": [{"name": "hand", "position": [0, 0.5, 0.9], "children": [{"name": "bomb", "active": false}]}]})";
  scene += extraObjects;
  scene += "]}";
  return scene;
}

}  // namespace game::testing
