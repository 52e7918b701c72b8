#include "game/hazards/spawn_objects_in_air.h"

#include "engine/base/log.h"
#include "engine/base/missing_reference.h"
#include "engine/base/random.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/combat/object_pooler.h"

namespace game {

void SpawnObjectsInAir::OnFirstFrame() {
  objectPooler = ObjectPooler::instance;
  player = GetWorld().FindWithTag("Player");
  StartSequence(DetectAndSpawnRoutine(), "DetectAndSpawnRoutine");
}

void SpawnObjectsInAir::OnDisable() {
  if (engine::SceneObject* sign = dangerSignPrefab.Get()) sign->SetActive(false);
}

engine::Sequence SpawnObjectsInAir::DetectAndSpawnRoutine() {
  for (;;) {
    co_await engine::Seconds{detectionInterval};  // at least one frame, so the cycle never spins within one
    engine::Vec3 spawnPosition{0};
    bool drop = true;
    if (spawnRandomly) {
      const float x = engine::Random::Global().Range(minX, maxX);
      const float z = engine::Random::Global().Range(minZ, maxZ);
      spawnPosition = {x, YSpawnPos, z};
      MoveSign(spawnPosition);
      StartSequence(FlickerDangerSign(flickerDuration, flickerInterval), "FlickerDangerSign");
    } else {
      spawnPosition = player->GetTransform().Position();
      // Counted once, at warning time: a barrel that appears during the warning does not stop this drop.
      const int barrels = static_cast<int>(GetWorld().FindObjectsWithTag(kBarrelTag).size());
      drop = barrels < maxBarrels;
      MoveSign(spawnPosition);
      if (drop) StartSequence(FlickerDangerSign(flickerDuration, flickerInterval), "FlickerDangerSign");
    }
    co_await engine::Seconds{flickerDuration};
    if (!drop) continue;
    engine::SceneObject* dropped = nullptr;
    if (spawnRandomly) {
      dropped = objectPooler->GetObject("Asteroid");
      if (dropped != nullptr)
        dropped->GetTransform().SetPositionAndRotation(spawnPosition, engine::IdentityQuat());
    } else {
      dropped = objectPooler->GetObject("Barrel");
      if (dropped != nullptr) {
        dropped->GetTransform().SetPositionAndRotation(spawnPosition + engine::kUp * YSpawnPos,
                                                       engine::EulerToQuat(kBarrelRotation));
      }
    }
    // A missing pool was reported by the pooler; the drops go on, in case a later request finds one.
  }
}

engine::Sequence SpawnObjectsInAir::FlickerDangerSign(float duration, float interval) {
  // Each toggle is timed from the warning's start, so frame rounding does not add up over the toggles and the
  // sign goes out with the drop.
  const double start = GetWorld().Time();
  float elapsed = 0;
  while (elapsed < duration) {
    if (engine::SceneObject* sign = dangerSignPrefab.Get()) sign->SetActive(!sign->ActiveSelf());
    elapsed += interval;
    co_await engine::Seconds{start + elapsed - GetWorld().Time()};
  }
  if (engine::SceneObject* sign = dangerSignPrefab.Get()) sign->SetActive(false);
}

void SpawnObjectsInAir::MoveSign(const engine::Vec3& spot) {
  engine::SceneObject* sign = dangerSignPrefab.Get();
  if (sign == nullptr) return;  // the drop still comes, unannounced
  const engine::Vec3 at = sign->GetTransform().Position();
  sign->GetTransform().SetPosition({spot.x, at.y, spot.z});
}

void SpawnObjectsInAir::Register(engine::TypeRegistry& r) {
  r.Register<SpawnObjectsInAir>(kTypeName)
      .Field("dangerSignPrefab", &SpawnObjectsInAir::dangerSignPrefab)
      .Field("detectionInterval", &SpawnObjectsInAir::detectionInterval)
      .Field("flickerInterval", &SpawnObjectsInAir::flickerInterval)
      .Field("flickerDuration", &SpawnObjectsInAir::flickerDuration)
      .Field("maxBarrels", &SpawnObjectsInAir::maxBarrels)
      .Field("YSpawnPos", &SpawnObjectsInAir::YSpawnPos)
      .Field("minX", &SpawnObjectsInAir::minX)
      .Field("maxX", &SpawnObjectsInAir::maxX)
      .Field("minZ", &SpawnObjectsInAir::minZ)
      .Field("maxZ", &SpawnObjectsInAir::maxZ)
      .Field("player", &SpawnObjectsInAir::player)
      .Field("objectPooler", &SpawnObjectsInAir::objectPooler)
      .Field("spawnRandomly", &SpawnObjectsInAir::spawnRandomly);
}

}  // namespace game
