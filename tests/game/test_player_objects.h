#pragma once
// The player of the match and screen test scenes: a complete character that the match releases, with the
// aim marker, confetti, throw spot and bar it expects. A fragment of a scene's object list.

#include <string>

namespace game::testing {

inline std::string TestPlayerObjects() {
  return R"(
    {"name": "Aimer", "tag": "Aimer", "components": [{"type": "ParticleEffect"}], "children": [{"name": "Ring"}]},
    {"name": "Confetti", "tag": "Confetti", "components": [{"type": "ParticleEffect", "playOnEnable": false}]},
    {"name": "ThrowSpot", "position": [0, 0, 5]},
    {"name": "PlayerBar", "position": [0, 3, 0]},
    {"name": "Player", "tag": "Player", "layer": 8, "position": [0, 1, 0], "components": [
      {"type": "RigidBody"}, {"type": "CapsuleCollider"}, {"type": "Animator"},
      {"type": "RagdolMaintainer", "hip": "/Player/hip"}, {"type": "FieldOfView"},
      {"type": "Health", "maxHealth": 100},
      {"type": "PlayerMovement", "myBomb": "/Player/hip/Bomb", "defaultThrowPos": "/ThrowSpot",
       "HealthBar": "/PlayerBar"}],
     "children": [{"name": "hip", "position": [0, 0.2, 0], "children": [{"name": "Bomb"}]},
                  {"name": "Arc", "components": [{"type": "PolylineRenderer"}]}]})";
}

}  // namespace game::testing
