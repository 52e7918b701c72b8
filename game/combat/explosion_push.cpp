/*
 * Works out a push from a blast centre and hands it as one impulse to a single body or to each
 * body found under a character. Callers supply the centre, tilt and strength, and nothing is kept
 * here between calls. The large blast effect is separate: it is borrowed from the pool and
 * restarted in place.
 */
#include "game/combat/explosion_push.h"

#include "engine/base/missing_reference.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/rigid_body.h"
#include "game/combat/object_pooler.h"

namespace game {

namespace {
engine::Vec3 DirectionOrZero(engine::Vec3 v) {
  const float length = glm::length(v);
  return length > kMinPushDirectionLength ? v / length : engine::Vec3(0);
}
}  // namespace

engine::Vec3 ExplosionPushDirection(const engine::Vec3& centre, const engine::Vec3& body, float yForce) {
  const engine::Vec3 away = DirectionOrZero(body - centre);
  // The height of the body against the blast is dropped, so yForce alone sets the tilt. With
  // yForce 1 and a body 3 m along x and 4 m along z, away is (0.6, 0, 0.8), and the result is
  // (0.6, 1, 0.8) / 1.41, about (0.42, 0.71, 0.57).
  return DirectionOrZero({away.x, yForce, away.z});
}

void ApplyExplosionPush(const engine::Vec3& centre, float yForce, float explosionForce,
                        engine::RigidBody& rb) {
  rb.AddImpulse(ExplosionPushDirection(centre, rb.Position(), yForce) * explosionForce);
}

void PushCharacterBodies(const engine::Vec3& centre, float yForce, float explosionForce,
                         engine::SceneObject& character) {
  for (engine::RigidBody* body : character.GetComponentsInChildren<engine::RigidBody>())
    ApplyExplosionPush(centre, yForce, explosionForce, *body);
}

void ShowLargeExplosion(const engine::Vec3& position) {
  // GetObject can return null, for an unknown name or a pool at its limit, so the result goes
  // through Require before use.
  engine::SceneObject& blast = engine::Require(ObjectPooler::instance->GetObject("LargeExplosive"),
                                               "a copy from the pool \"LargeExplosive\"");
  blast.GetTransform().SetPosition(position);
  // The pool hands the copy out active, already playing where it was: start it afresh here.
  engine::ParticleEffect& effect = engine::Require(blast.GetComponentInChildren<engine::ParticleEffect>(),
                                                   "ParticleEffect on the large explosion");
  effect.Stop();
  effect.Clear();
  blast.SetActive(true);
  effect.Play();
}

}  // namespace game
