/*
 * Turns the touch of an object tagged Player or Enemy into a blast; contacts with other tags have
 * no effect. OnContact filters the contact, Blow takes the barrel out of the scene, and the
 * character found through the touched object is then knocked back, damaged and pushed, in that
 * order. The blast goes off even when no such character is found.
 */
#include "game/hazards/barrel.h"

#include "engine/base/missing_reference.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_events.h"
#include "game/audio/sound_manager.h"
#include "game/combat/explosion_push.h"
#include "game/combat/health.h"
#include "game/enemy/ai_movement.h"
#include "game/player/player_movement.h"

namespace game {

void Barrel::OnContact(const engine::ContactEvent& contact) {
  engine::SceneObject* other = contact.otherObject;
  if (other == nullptr || !Object().ActiveInHierarchy())
    return;  // a blown barrel's other contacts of the step
  // Kept from before Blow, so the push starts where the barrel stood.
  const engine::Vec3 centre = GetTransform().Position();
  if (other->CompareTag("Player")) {
    SoundManager::soundManager->PlayBigExplosionSound();
    Blow();
    // Knockback first, so that the damage's death sequence and the push act on the free bones.
    if (PlayerMovement* player = other->GetComponentInParent<PlayerMovement>()) {
      player->KnockBack();
      engine::Require(player->GetComponent<Health>(), "Health on the player").TakeDamage(kDamage);
      PushCharacterBodies(centre, yForce, explosionForce, player->Object());
    }
    return;
  }
  if (other->CompareTag("Enemy")) {
    Blow();
    SoundManager::soundManager->PlayBigExplosionSound();
    if (AIMovement* enemy = other->GetComponentInParent<AIMovement>()) {
      enemy->KnockBack();  // deals the player's power itself
      engine::Require(enemy->GetComponent<Health>(), "Health on the enemy").TakeDamage(kDamage);
      PushCharacterBodies(centre, yForce, explosionForce, enemy->Object());
    }
  }
}

// Deactivating the object is also what makes OnContact ignore later contacts, so a barrel blows
// once per activation.
void Barrel::Blow() {
  const engine::Vec3 position = GetTransform().Position();
  Object().SetActive(false);
  ShowLargeExplosion(position);
}

void Barrel::Register(engine::TypeRegistry& r) {
  r.Register<Barrel>(kTypeName)
      .Field("explosionForce", &Barrel::explosionForce)
      .Field("yForce", &Barrel::yForce);
}

}  // namespace game
