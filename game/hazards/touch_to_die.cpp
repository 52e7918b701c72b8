#include "game/hazards/touch_to_die.h"

#include "engine/camera/virtual_camera.h"
#include "engine/core/missing_reference.h"
#include "engine/core/type_registry.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/physics_events.h"
#include "game/combat/health.h"
#include "game/combat/object_pooler.h"
#include "game/enemy/ai_movement.h"
#include "game/player/ragdol_maintainer.h"

namespace game {

void TouchToDie::OnTriggerEnter(const engine::TriggerEvent& trigger) {
  if (trigger.otherObject != nullptr) Hit(*trigger.otherObject, true);
}

void TouchToDie::OnContact(const engine::ContactEvent& contact) {
  if (contact.otherObject != nullptr) Hit(*contact.otherObject, false);
}

void TouchToDie::Hit(engine::SceneObject& other, bool entered) {
  engine::SceneObject& root = other.GetTransform().Root().Owner();
  if (other.CompareTag("Player")) HitPlayer(other);
  if (root.CompareTag("Player")) HitPlayer(root);
  if (other.CompareTag("Enemy")) HitEnemy(other);
  if (root.CompareTag("Enemy")) HitEnemy(root);
  if (entered && other.CompareTag("Barel")) {
    other.SetActive(false);
    engine::SceneObject& blast = engine::Require(ObjectPooler::instance->GetObject("LargeExplosive"),
                                                 "a copy from the pool \"LargeExplosive\"");
    blast.GetTransform().SetPosition(GetTransform().Position());
    // The pool hands the copy out active, already playing where it was: start it afresh here.
    engine::ParticleEffect& effect = engine::Require(blast.GetComponentInChildren<engine::ParticleEffect>(),
                                                     "ParticleEffect on the large explosion");
    effect.Stop();
    effect.Clear();
    blast.SetActive(true);
    effect.Play();
  }
}

void TouchToDie::HitPlayer(engine::SceneObject& player) {
  engine::Require(player.GetComponent<Health>(), "Health on the player").TakeDamage(kDamage);
  playerFollowCam->SetFollow(nullptr);
  engine::Require(player.GetComponent<RagdolMaintainer>(), "RagdolMaintainer on the player").StopFalling();
}

void TouchToDie::HitEnemy(engine::SceneObject& enemy) {
  engine::Require(enemy.GetComponent<Health>(), "Health on the enemy").TakeDamage(kDamage);
  engine::Require(enemy.GetComponent<AIMovement>(), "AIMovement on the enemy").DisableGameObject();
  engine::Require(enemy.GetComponent<RagdolMaintainer>(), "RagdolMaintainer on the enemy").StopFalling();
}

void TouchToDie::Register(engine::TypeRegistry& r) {
  r.Register<TouchToDie>(kTypeName).Field("playerFollowCam", &TouchToDie::playerFollowCam);
}

}  // namespace game
