/*
 * Handles contacts for both gloves and asteroids, sorting them by the tag of the touched object. A
 * hit character is knocked back and pushed away from this object's position, and an asteroid then
 * deactivates itself through Burst. Damagable gates all of it, the landing of an asteroid
 * included. The sound reference is taken in OnFirstFrame, and the contact code relies on it.
 */
#include "game/hazards/puncher.h"

#include "engine/base/missing_reference.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/rigid_body.h"
#include "game/audio/sound_manager.h"
#include "game/combat/explosion_push.h"
#include "game/combat/health.h"
#include "game/enemy/ai_movement.h"
#include "game/player/player_movement.h"

namespace game {

void Puncher::OnFirstFrame() { soundManager = SoundManager::soundManager; }

void Puncher::OnEnable() {
  // Gloves leave here, so only an asteroid has to have a rigid body at this point. Its speed and
  // spin from an earlier fall would otherwise carry over into the next.
  if (!asteroid) return;
  engine::RigidBody& body = engine::Require(GetComponent<engine::RigidBody>(), "RigidBody on the asteroid");
  body.SetVelocity(engine::Vec3(0));
  body.SetAngularVelocity(engine::Vec3(0));
}

void Puncher::OnContact(const engine::ContactEvent& contact) {
  engine::SceneObject* other = contact.otherObject;
  // A burst asteroid's further contacts of the same step find it gone.
  if (!Damagable || other == nullptr || !Object().ActiveInHierarchy()) return;
  const engine::Vec3 centre = GetTransform().Position();
  if (other->CompareTag("Player")) {
    PlayPunch();
    // Only the touched object itself: a ragdoll bone is not the character.
    PlayerMovement* player = other->GetComponent<PlayerMovement>();
    if (player == nullptr) return;
    player->KnockBack();
    // The amount comes from the player's own EnemyPower, while the enemy branch makes no damage
    // call of its own.
    engine::Require(player->GetComponent<Health>(), "Health on the player").TakeDamage(player->EnemyPower);
    PushCharacterBodies(centre, yForce, explosionForce, player->Object());
    if (asteroid) Burst();
  }
  if (other->CompareTag("Enemy")) {
    AIMovement* enemy = other->GetComponent<AIMovement>();
    if (enemy == nullptr) return;
    enemy->KnockBack();  // deals the player's power itself
    PlayPunch();
    PushCharacterBodies(centre, yForce, explosionForce, enemy->Object());
    if (asteroid) Burst();
  }
  // The branches above do not return after a burst, so the active test is repeated to keep one
  // asteroid from exploding twice.
  if (other->CompareTag("Ground") && asteroid && Object().ActiveInHierarchy()) {
    Object().SetActive(false);
    soundManager->PlayBigExplosionSound();
    ShowLargeExplosion(centre);
  }
}

void Puncher::Burst() {
  // Read before the object is deactivated, so the blast is placed where the asteroid was when it
  // hit.
  const engine::Vec3 position = GetTransform().Position();
  Object().SetActive(false);
  ShowLargeExplosion(position);
}

void Puncher::PlayPunch() { soundManager->PlayClip(punch); }

void Puncher::Register(engine::TypeRegistry& r) {
  r.Register<Puncher>(kTypeName)
      .Field("Damagable", &Puncher::Damagable)
      .Field("yForce", &Puncher::yForce)
      .Field("punch", &Puncher::punch)
      .Field("explosionForce", &Puncher::explosionForce)
      .Field("soundManager", &Puncher::soundManager)
      .Field("asteroid", &Puncher::asteroid);
}

}  // namespace game
