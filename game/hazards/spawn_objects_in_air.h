#pragma once
// SpawnObjectsInAir: sky drops. While its object is active (the match controller's level script), every
// `detectionInterval` seconds it announces a drop with the danger sign blinking on the ground for
// `flickerDuration` seconds, then drops a pooled object above the spot: an asteroid at a random spot of its
// rectangle, or (barrel mode) a barrel onto where the player stood when the warning began, unless
// `maxBarrels` barrels are already about. Deactivating the object stops both sequences wherever they are and
// puts the sign out.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace game {

class ObjectPooler;

class SpawnObjectsInAir : public engine::Component {
 public:
  static constexpr const char* kTypeName = "SpawnObjectsInAir";
  static constexpr const char* kBarrelTag = "Barel";
  /// Degrees: a dropped barrel lies on its side.
  static constexpr engine::Vec3 kBarrelRotation{-90, 0, -90};

  engine::Ref<engine::SceneObject>
      dangerSignPrefab;          ///< the sign in the scene, moved to each spot and blinked
  float detectionInterval = 5;   ///< s of pause after each drop, and before the first warning
  float flickerInterval = 0.5f;  ///< s between two toggles of the sign
  float flickerDuration = 3;     ///< s of warning, from its start to the drop
  int maxBarrels = 5;            ///< no barrel drops while this many objects tagged "Barel" are active
  float YSpawnPos = 0;           ///< m: an asteroid's world height; a barrel's height above the player
  float minX = 0;                ///< m, the asteroids' rectangle in world x and z
  float maxX = 0;
  float minZ = 0;
  float maxZ = 0;
  engine::Ref<engine::SceneObject> player;  ///< tagged "Player", found on the first frame
  engine::Ref<ObjectPooler> objectPooler;   ///< the pool singleton, taken on the first frame
  bool spawnRandomly = false;  ///< true: asteroids in the rectangle; false: barrels on the player

  void OnFirstFrame() override;
  /// The match is over: a warning cut short leaves no lit sign behind.
  void OnDisable() override;

  /// Warning and drop, for ever.
  engine::Sequence DetectAndSpawnRoutine();
  /// Toggles the sign every `interval` seconds for `duration` seconds, then switches it off.
  engine::Sequence FlickerDangerSign(float duration, float interval);

  static void Register(engine::TypeRegistry& r);

 private:
  /// The sign to the spot's x and z, keeping its own height.
  void MoveSign(const engine::Vec3& spot);
};

}  // namespace game
