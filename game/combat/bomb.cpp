#include "game/combat/bomb.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/audio/sound_manager.h"
#include "game/combat/character.h"
#include "game/combat/explosion_push.h"
#include "game/combat/health.h"
#include "game/combat/object_behaviour.h"
#include "game/combat/object_pooler.h"

namespace game {

namespace {
constexpr float kPlayerIndex = 1;  ///< the thrower index of the player's bombs
}  // namespace

void Bomb::SetData(engine::Ref<engine::SceneObject> _target, int _index) {
  BombThrowerIndex = static_cast<float>(_index);
  target = _target;
  Launch();
}

void Bomb::Launch() {
  GetWorld().System<engine::PhysicsWorld>().SetGravity(engine::kUp * gravity);
  ball->SetUseGravity(true);
  const LaunchData launch = CalculateLaunchData();
  if (engine::IsFinite(launch.initialVelocity)) {
    ball->SetVelocity(launch.initialVelocity);
  } else {
    engine::LogError("Bomb on ", Object().Path(), ": no ballistic arc with h = ", h,
                     " and gravity = ", gravity,
                     " (h must be positive and gravity negative); the bomb drops where it is");
  }
  blastCorutine = StartSequence(BlastAfterTime(lifeTime), "BlastAfterTime");
}

LaunchData Bomb::CalculateLaunchData() const {
  const engine::Vec3 p = GetTransform().Position();
  const engine::Vec3 t = target->GetTransform().Position();
  // Above the apex the fall time has no real value: such a target is reached at the apex instead.
  const float dy = std::min(t.y - p.y, h);
  const engine::Vec3 displacement{t.x - p.x, 0, t.z - p.z};
  const float time = std::sqrt(-2 * h / gravity) + std::sqrt(2 * (dy - h) / gravity);
  const engine::Vec3 vertical = engine::kUp * std::sqrt(-2 * gravity * h);
  const float sign = gravity >= 0 ? 1.0f : -1.0f;
  return LaunchData{displacement / time + vertical * -sign, time};
}

engine::Sequence Bomb::BlastAfterTime(float _time) {
  co_await engine::Seconds{_time};
  const engine::Vec3 position = GetTransform().Position();
  engine::SceneObject& vfx =
      engine::Require(objectPooler->GetObject("PlayerBombVfx"), "a copy from the pool \"PlayerBombVfx\"");
  vfx.GetTransform().SetPosition(position);
  engine::ParticleEffect& effect = engine::Require(vfx.GetComponentInChildren<engine::ParticleEffect>(),
                                                   "ParticleEffect on the blast effect");
  effect.cameraShake = BombThrowerIndex == kPlayerIndex;
  // The pool hands the copy out active, so it already started with its old place and switch: start it afresh.
  effect.Stop();
  effect.Clear();
  effect.Play();
  Object().SetActive(false);
  if (BombThrowerIndex == kPlayerIndex) {
    SoundManager::soundManager->PlayBombSound();
  } else {
    SoundManager::soundManager->PlayEnemyBombSound();
  }
  CheckPlayersInContact();
}

void Bomb::DetonateNow() {
  if (!blastCorutine.IsNone()) StopSequence(blastCorutine);
  StartSequence(BlastAfterTime(0), "BlastAfterTime");
}

void Bomb::OnFirstFrame() { objectPooler = ObjectPooler::instance; }

void Bomb::OnContact(const engine::ContactEvent& contact) {
  engine::SceneObject* other = contact.otherObject;
  if (other == nullptr) return;
  const bool launched = !blastCorutine.IsNone();
  // A bomb never blasts on its own thrower, and only a launched one blasts on characters.
  if ((other->CompareTag("Enemy") || other->CompareTag("Player")) && launched) {
    const Character* character = other->GetComponentInParent<Character>();
    if (character != nullptr && static_cast<float>(character->ThrowerIndex()) != BombThrowerIndex)
      DetonateNow();
  }
  if (other->CompareTag("Bomb")) DetonateNow();
  if (other->CompareTag("Impact")) {
    DetonateNow();
    if (engine::RigidBody* body = other->GetComponent<engine::RigidBody>()) ApplyExplosionForce(*body);
    if (ObjectBehaviour* prop = other->GetComponent<ObjectBehaviour>()) prop->DoAction();
  }
}

void Bomb::SetThrower(engine::SceneObject& thrower) { ball->IgnoreCollisionsWith(&thrower); }

Bomb& Bomb::TakeIntoHand(engine::SceneObject& pooled, engine::SceneObject& hand,
                         engine::SceneObject& thrower) {
  pooled.GetTransform().SetPositionAndRotation(hand.GetTransform().Position(),
                                               hand.GetTransform().Rotation());
  Bomb& bomb = engine::Require(pooled.GetComponent<Bomb>(), "Bomb on the pooled bomb");
  bomb.SetThrower(thrower);
  hand.SetActive(false);
  return bomb;
}

void Bomb::OnDisable() {
  ball->IgnoreCollisionsWith(nullptr);
  ball->SetUseGravity(false);
  ball->SetVelocity(engine::Vec3(0));
  if (!blastCorutine.IsNone()) {
    StopSequence(blastCorutine);
    blastCorutine = {};
  }
}

void Bomb::CheckPlayersInContact() {
  const engine::Vec3 centre = GetTransform().Position();
  const float radius = BombThrowerIndex == kPlayerIndex ? PlayerexplosionRadius : EnemyexplosionRadius;
  // Colliders, not character centres: one bone inside the radius is enough. Destruction waits for the frame's
  // end, so every collider of this list stays valid while the hits below run.
  std::vector<engine::Collider*>& hit = blastHits_;
  GetWorld().System<engine::PhysicsWorld>().OverlapSphere(centre, radius, engine::LayerMask::All(), hit);
  for (engine::Collider* collider : hit) {
    engine::SceneObject& other = collider->Object();
    // A character with many colliders is hit by the first one only: its knockback marks it knocked back.
    if (Character* character = other.GetComponentInParent<Character>()) {
      if (static_cast<float>(character->ThrowerIndex()) != BombThrowerIndex && !character->IsKnockedBack()) {
        character->TakeBlast();  // ragdoll first, so the push below throws the limp body
        PushBodies(character->Object());
      }
    }
    if (other.CompareTag("Impact")) {
      if (engine::RigidBody* body = other.GetComponent<engine::RigidBody>()) ApplyExplosionForce(*body);
      if (ObjectBehaviour* prop = other.GetComponent<ObjectBehaviour>()) prop->DoAction();
    }
  }
}

void Bomb::PushBodies(engine::SceneObject& character) {
  PushCharacterBodies(GetTransform().Position(), yForce, explosionForce, character);
}

void Bomb::ApplyExplosionForce(engine::RigidBody& rb) {
  ApplyExplosionPush(GetTransform().Position(), yForce, explosionForce, rb);
}

void Bomb::Register(engine::TypeRegistry& r) {
  r.Register<Bomb>("Bomb")
      .Field("ball", &Bomb::ball)
      .Field("target", &Bomb::target)  // set by SetData; registered so a missing one is named
      .Field("h", &Bomb::h)
      .Field("gravity", &Bomb::gravity)
      .Field("lifeTime", &Bomb::lifeTime)
      .Field("objectPooler", &Bomb::objectPooler)
      .Field("BombThrowerIndex", &Bomb::BombThrowerIndex)
      .Field("yForce", &Bomb::yForce)
      .Field("PlayerexplosionRadius", &Bomb::PlayerexplosionRadius)
      .Field("EnemyexplosionRadius", &Bomb::EnemyexplosionRadius)
      .Field("explosionForce", &Bomb::explosionForce)
      .Operation("Launch", &Bomb::Launch)
      .Operation("BlastAfterTime", &Bomb::BlastAfterTime)
      .Operation("CheckPlayersInContact", &Bomb::CheckPlayersInContact);
}

}  // namespace game
