/*
 * Turns a touch or an entry into a death. Both physics callbacks pass the other object to Hit,
 * with a flag that tells a trigger entry from a solid contact, and Hit sends characters on to
 * HitPlayer or HitEnemy by their tag. Barrels and asteroids are dealt with in Hit itself, and only
 * on entry.
 */
#include "game/hazards/touch_to_die.h"

#include "engine/base/missing_reference.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_events.h"
#include "game/combat/explosion_push.h"
#include "game/combat/health.h"
#include "game/combat/ragdol_maintainer.h"
#include "game/enemy/ai_movement.h"
#include "game/hazards/puncher.h"

namespace game {

void TouchToDie::OnTriggerEnter(const engine::TriggerEvent& trigger) {
  if (trigger.otherObject != nullptr) Hit(*trigger.otherObject, true);
}

void TouchToDie::OnContact(const engine::ContactEvent& contact) {
  if (contact.otherObject != nullptr) Hit(*contact.otherObject, false);
}

void TouchToDie::Hit(engine::SceneObject& other, bool entered) {
  // The collider that touched may sit on a limb below the character, so the tag is looked for at
  // the top of the hierarchy too: a limb with another tag still kills its owner.
  engine::SceneObject& root = other.GetTransform().Root().Owner();
  if (other.CompareTag("Player")) HitPlayer(other);
  if (root.CompareTag("Player")) HitPlayer(root);
  if (other.CompareTag("Enemy")) HitEnemy(other);
  if (root.CompareTag("Enemy")) HitEnemy(root);
  if (entered && other.CompareTag("Barel")) {
    other.SetActive(false);
    ShowLargeExplosion(GetTransform().Position());  // at the zone, not at the barrel
  }
  // An asteroid that missed the ground: back to its pool, quietly, out of sight below the level, instead of
  // falling for ever.
  if (const Puncher* rock = other.GetComponent<Puncher>(); entered && rock != nullptr && rock->asteroid)
    other.SetActive(false);
}

void TouchToDie::HitPlayer(engine::SceneObject& player) {
  Health& health = engine::Require(player.GetComponent<Health>(), "Health on the player");
  // The fixed damage goes first and Kill second, so a character with 250 hit points, more than
  // kDamage can take away, is finished as well.
  health.TakeDamage(kDamage);
  health.Kill();
  playerFollowCam->SetFollow(nullptr);
  engine::Require(player.GetComponent<RagdolMaintainer>(), "RagdolMaintainer on the player").StopFalling();
}

void TouchToDie::HitEnemy(engine::SceneObject& enemy) {
  Health& health = engine::Require(enemy.GetComponent<Health>(), "Health on the enemy");
  health.TakeDamage(kDamage);
  health.Kill();
  engine::Require(enemy.GetComponent<AIMovement>(), "AIMovement on the enemy").DisableGameObject();
  engine::Require(enemy.GetComponent<RagdolMaintainer>(), "RagdolMaintainer on the enemy").StopFalling();
}

void TouchToDie::Register(engine::TypeRegistry& r) {
  r.Register<TouchToDie>(kTypeName).Field("playerFollowCam", &TouchToDie::playerFollowCam);
}

}  // namespace game
