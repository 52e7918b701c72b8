/*
 * Each physics step picks the closest listed target first and then moves the enemy, since the turn
 * in the same step uses that target. Walking goes on along the path while the body faces the
 * target. Timed work runs as sequences that talk to the step through flags: canThrow holds back a
 * second throw, isCheckingPlatform a second ground probe, and gettingDamage stops both targeting
 * and walking while the ragdoll lies. A hit sets gettingDamage and drops canThrow, and the
 * recovery restores both; a dead enemy keeps gettingDamage set until it is deactivated. Waypoints
 * are collected on enabling and component references on the first frame, so both must have run
 * before the first step.
 */
#include "game/enemy/ai_movement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/off_screen_indicator.h"
#include "game/audio/sound_manager.h"
#include "game/combat/bomb.h"
#include "game/combat/field_of_view.h"
#include "game/combat/health.h"
#include "game/combat/object_pooler.h"
#include "game/combat/ragdol_maintainer.h"
#include "game/player/player_movement.h"

namespace game {

// Starts empty; the OnEnable of a non-training enemy fills it for all of them.
engine::Ref<ObjectPooler> AIMovement::objectPooler;

namespace {}  // namespace

// ---- start-up
// ------------------------------------------------------------------------------------------------

void AIMovement::OnEnable() {
  // The shared reference outlives its pooler across scene loads: renew it when that one is gone.
  if (!TrainingAi && !objectPooler.Exists()) objectPooler = ObjectPooler::instance;
  // Refilling leaves currentPointIndex and movementDirection as they were. An index past the end
  // of a shorter list is caught by the range check in MovementAndCheckObstacle.
  InitializeWayPoints();
  myBomb->SetActive(true);
  soundManager = SoundManager::soundManager;
  // canThrow is false at creation, so a new enemy can walk and face targets during this delay but
  // not throw.
  Invoke("EnableBombing", kBombingDelay);
}

// The look-ups come before ChooseNextPoint because that may write to the animator, and the hip is
// reached through ragdolMaintainer when the bar is measured.
void AIMovement::OnFirstFrame() {
  fieldOfView = GetComponent<FieldOfView>();
  health = GetComponent<Health>();
  rb = GetComponent<engine::RigidBody>();
  ragdolMaintainer = GetComponent<RagdolMaintainer>();
  anim = GetComponent<engine::Animator>();
  ChooseNextPoint();
  if (!TrainingAi) {
    engine::SceneObject& player =
        engine::Require(GetWorld().FindWithTag("Player"), "object tagged \"Player\"");
    playerMovement = player.GetComponent<PlayerMovement>();
  }
  // A world-space offset that does not turn with the enemy. With the root at (2, 0, 3) and the hip
  // at (2, 1, 3) it is (0, 1, 0), so the bar stays right over the hip in x and z.
  healthbarOffset = ragdolMaintainer->hip->GetTransform().Position() - GetTransform().Position();
  healthbarY = HealthBar->GetTransform().Position().y;
}

// ---- patrol
// --------------------------------------------------------------------------------------------------

void AIMovement::InitializeWayPoints() {
  points.clear();
  for (engine::SceneObject* point : GetWorld().FindObjectsWithTag("WayPoints")) points.emplace_back(point);
}

// Sets the direction once, from where the enemy stands now; it is not corrected on the way, so the
// enemy walks a straight line until the next choice.
void AIMovement::ChooseNextPoint() {
  const int count = static_cast<int>(points.size());
  if (count < 2) {
    // Drawing a waypoint other than the current one needs two of them: head for the only one, or stand.
    if (!warnedTooFewWaypoints) {
      warnedTooFewWaypoints = true;
      engine::LogWarning("AIMovement on ", Object().Path(), ": ", count,
                         count == 1
                             ? " waypoint (objects tagged \"WayPoints\"); the enemy walks to it and stays"
                             : " waypoints (objects tagged \"WayPoints\"); the enemy stands still",
                         ". A level needs at least two");
    }
    // At a lone waypoint this method runs again on every step, because the point keeps counting as
    // reached. Remembering the old state limits the animator write to the change from walking to
    // standing.
    const bool wasWalking = !standing;
    movementDirection = engine::Vec3(0);
    standing = true;
    if (count > 0) {
      currentPointIndex = 0;
      const engine::Vec3 offset = points.front()->GetTransform().Position() - GetTransform().Position();
      if (glm::length(offset) >= kReachDistance) {
        movementDirection = glm::normalize(offset);
        standing = false;
      }
    }
    if (standing && wasWalking) {
      // anim is empty until the first frame, hence the check here.
      if (engine::Animator* animator = anim.Get()) animator->SetBool("Run", false);
    }
    return;
  }
  standing = false;
  // An index left over from a longer list is no waypoint at all, so any draw differs from it.
  int r = currentPointIndex;
  while (r == currentPointIndex) r = engine::Random::Global().Range(0, count);
  // The redraw loop can end because at least two points are left here: with three points and
  // current index 1, it repeats until 0 or 2 comes up.
  currentPointIndex = r;
  const engine::Vec3 offset =
      points[static_cast<std::size_t>(r)]->GetTransform().Position() - GetTransform().Position();
  const float length = glm::length(offset);
  // Dividing by a length near zero would give a useless direction. An offset of (3, 0, 4) has
  // length 5 and becomes (0.6, 0, 0.8); a zero direction leaves the enemy in place until the next
  // step finds the point reached and draws again.
  movementDirection = length > kMinDirectionLength ? offset / length : engine::Vec3(0);
}

void AIMovement::OnPhysicsStep() {
  // Written as a negated comparison so that a NaN health also stops the enemy.
  if (gettingDamage || !(health->currentHealth > 0)) return;
  CheckVisibleTargets();
  MovementAndCheckObstacle();
}

void AIMovement::MovementAndCheckObstacle() {
  const int count = static_cast<int>(points.size());
  if (count > 0) {
    const bool valid = currentPointIndex >= 0 && currentPointIndex < count;
    // The distance includes height. The reach sphere is 0.2 m across, so a step has to stay
    // shorter than that to be sure of landing in it: 5 m/s over 0.02 s moves 0.1 m.
    const bool reached =
        valid &&
        glm::distance(GetTransform().Position(),
                      points[static_cast<std::size_t>(currentPointIndex)]->GetTransform().Position()) <
            kReachDistance;
    // An enemy pushed away from its lone waypoint heads back to it.
    const bool offLonePoint = count == 1 && standing && !reached;
    if (!valid || reached || offLonePoint) ChooseNextPoint();
  }
  const float dt = GetWorld().DeltaTime();
  if (!standing) {
    rb->MovePosition(rb->Position() + movementDirection * movementSpeed * dt);
    // Set on every walking step, which also brings the run back after RecoverFromKnockBack has
    // cleared it.
    anim->SetBool("Run", true);
    // Only the first step after a choice climbs or drops; the rest stay level.
    movementDirection.y = 0;
  }

  engine::Vec3 wanted = movementDirection;
  if (const engine::SceneObject* target = visibleTargets.Get())
    wanted = target->GetTransform().Position() - GetTransform().Position();
  // The turn is capped per step: 5 rad/s over 0.02 s allows 0.1 rad, so a quarter turn takes 16
  // steps.
  const engine::Vec3 facing = engine::TurnTowards(GetTransform().Forward(), wanted, rotateSpeed * dt);
  GetTransform().SetRotation(engine::LookRotation(facing, engine::kUp));

  if (!standing && !isCheckingPlatform) StartSequence(CheckPlatformAhead(), "CheckPlatformAhead");
}

// A collider has to pass two filters, its layer in platformLayerMask and its object's tag, so
// floor that has just one of them counts as a gap.
bool AIMovement::IsPlatformAhead() {
  const engine::Vec3 at = detectPoint->GetTransform().Position();
  GetWorld().System<engine::PhysicsWorld>().OverlapSphere(at, platdormDetectRadius, platformLayerMask,
                                                          ground_);
  for (engine::Collider* collider : ground_) {
    if (collider->Object().CompareTag("Ground")) return true;
  }
  return false;
}

engine::Sequence AIMovement::CheckPlatformAhead() {
  // Stays set through the cooldown and is cleared only at the end of this sequence. A newly drawn
  // direction is therefore walked for changePointCooldown before it is probed: about 5 m at the
  // default speed and cooldown.
  isCheckingPlatform = true;
  if (!IsPlatformAhead()) ChooseNextPoint();
  co_await engine::Seconds{changePointCooldown};
  isCheckingPlatform = false;
}

// Not gated by gettingDamage, so the bar also follows the hip while the ragdoll is thrown about.
void AIMovement::OnAfterFrame() { UpdateHealthBarPosition(); }

void AIMovement::UpdateHealthBarPosition() {
  engine::Transform& bar = HealthBar->GetTransform();
  bar.SetRotation(engine::EulerToQuat(healthbarRotation));
  engine::Vec3 position = ragdolMaintainer->hip->GetTransform().Position() + healthbarOffset;
  // Replaces the hip's height, so the bar neither bobs with the walk nor sinks with a fallen body.
  position.y = healthbarY;
  bar.SetPosition(position);
}

// ---- targeting and bombing
// -----------------------------------------------------------------------------------

void AIMovement::EnableBombing() { canThrow = true; }

void AIMovement::CheckVisibleTargets() {
  const std::vector<engine::Ref<engine::SceneObject>>& seen = fieldOfView->visibleTargets;
  // Chosen anew each step, so a target that leaves the list is dropped at once, even between the
  // start of a throw and the launch.
  visibleTargets = seen.empty() ? nullptr : FindClosestVisibleTarget(seen);
  engine::SceneObject* target = visibleTargets.Get();
  if (target == nullptr || !canThrow) return;
  const Character* character = target->GetComponent<Character>();
  if (character == nullptr) return;  // not a character: faced, never bombed
  if (character->IsKnockedBack()) return;
  // Cleared before the sequence starts, so the next physics step cannot start a second throw.
  canThrow = false;
  StartSequence(ThrowBomb(), "ThrowBomb");
}

// Distances of 4, 2 and 2 m give the second entry. Each entry is dereferenced unchecked, so the
// list must hold live objects.
engine::SceneObject* AIMovement::FindClosestVisibleTarget(
    const std::vector<engine::Ref<engine::SceneObject>>& targets) const {
  engine::SceneObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  const engine::Vec3 own = GetTransform().Position();
  for (const engine::Ref<engine::SceneObject>& candidate : targets) {
    engine::SceneObject& target = *candidate;
    const float distance = glm::distance(own, target.GetTransform().Position());
    if (!(distance < bestDistance)) continue;  // strictly closer only: the earlier of two ties wins
    best = &target;
    bestDistance = distance;
  }
  return best;
}

engine::Sequence AIMovement::ThrowBomb() {
  anim->SetBool("Throw", true);
  engine::Ref<engine::SceneObject> bomb =
      &engine::Require(objectPooler->GetObject("Bomb"), "a copy from the pool \"Bomb\"");
  Bomb::TakeIntoHand(*bomb, *myBomb, Object());
  co_await engine::EndOfFrame{};
  // The target as chosen by now; a knockback meanwhile does not hold the bomb back.
  if (visibleTargets.Exists()) {
    engine::Require(bomb->GetComponent<Bomb>(), "Bomb on the pooled bomb")
        .SetData(visibleTargets, PlayerIndex);
    soundManager->PlayThrowSound();
  }
  // Counted whether or not a target was left to launch at, so the hand is armed again either way.
  co_await engine::Seconds{bombCooldownSpeed};
  anim->SetBool("Throw", false);
  if (gettingDamage) co_return;  // the recovery arms the hand
  myBomb->SetActive(true);
  canThrow = true;
}

// ---- knockback and death
// -------------------------------------------------------------------------------------

void AIMovement::KnockBack() {
  // The damage comes before the health test that picks recovery or death. The bones are made free
  // in here because a kinematic body ignores forces, and the push from the callers follows this
  // call.
  canThrow = false;
  myBomb->SetActive(false);
  gettingDamage = true;
  // playerMovement is not looked up for a training enemy, so it must not be read in that case.
  const float damage = TrainingAi ? kTrainingDamage : playerMovement->PlayerPower;
  health->TakeDamage(damage);
  ragdolMaintainer->TurnOnRagdoll();
  soundManager->PlayEnemyHurtSound();  // after the death sound of a killing hit
  if (health->currentHealth > 0) {
    StartSequence(RecoverFromKnockBack(), "RecoverFromKnockBack");
  } else {
    DisableCharacter();
  }
  HealthBar->SetActive(health->currentHealth > 0);  // shown from the first hit on, gone with the life
}

engine::Sequence AIMovement::RecoverFromKnockBack() {
  co_await engine::Seconds{knockbackTime};
  if (!(health->currentHealth > 0)) {  // killed by something else meanwhile
    DisableCharacter();
    co_return;
  }
  // Nothing waits from here to the end, so the next step finds the enemy upright, armed and
  // walking again in one go.
  gettingDamage = false;
  ragdolMaintainer->ResetPos();
  // Has to follow ResetPos, which switches the animator back on after the ragdoll had it disabled.
  anim->SetBool("Run", false);
  myBomb->SetActive(true);
  HealthBar->SetActive(false);
  canThrow = true;
}

// Reached from a killing hit and from a recovery that finds the enemy dead.
void AIMovement::DisableCharacter() {
  engine::Require(GetComponent<engine::OffScreenIndicator>(), "OffScreenIndicator").SetEnabled(false);
  Object().SetLayer(kDeadLayer);
  StartSequence(DisableAfterTime(), "DisableAfterTime");
}

// Serves deaths and kill zones alike, so Kill is also called on an enemy with no health left. It
// comes before the deactivation so that the death is reported first.
engine::Sequence AIMovement::DisableAfterTime() {
  co_await engine::Seconds{kSwitchOffDelay};
  // A kill zone switches off an enemy that survived its damage too; one that left unreported would leave the
  // match waiting for it for ever.
  if (Health* own = GetComponent<Health>()) own->Kill();
  Object().SetActive(false);
}

// Leaves health and gettingDamage alone, so a living enemy goes on walking and throwing until the
// delay is over.
void AIMovement::DisableGameObject() { StartSequence(DisableAfterTime(), "DisableAfterTime"); }

// EnableBombing must keep its name in this list, since OnEnable invokes it by that string.
void AIMovement::Register(engine::TypeRegistry& r) {
  // The scene's fields and the found references (so a missing one is named in the log), in declaration
  // order. changePointCooldown is fixed and gettingDamage is state only other code sets.
  r.Register<AIMovement>(kTypeName)
      .Field("movementSpeed", &AIMovement::movementSpeed)
      .Field("rotateSpeed", &AIMovement::rotateSpeed)
      .Field("points", &AIMovement::points)
      .Field("detectPoint", &AIMovement::detectPoint)
      .Field("platdormDetectRadius", &AIMovement::platdormDetectRadius)
      .Field("platformLayerMask", &AIMovement::platformLayerMask)
      .Field("rb", &AIMovement::rb)
      .Field("anim", &AIMovement::anim)
      .Field("knockbackTime", &AIMovement::knockbackTime)
      .Field("ragdolMaintainer", &AIMovement::ragdolMaintainer)
      .Field("PlayerIndex", &AIMovement::PlayerIndex)
      .Field("visibleTargets", &AIMovement::visibleTargets)
      .Field("health", &AIMovement::health)
      .Field("playerMovement", &AIMovement::playerMovement)
      .Field("fieldOfView", &AIMovement::fieldOfView)
      .Field("myBomb", &AIMovement::myBomb)
      .Field("bombCooldownSpeed", &AIMovement::bombCooldownSpeed)
      .Field("HealthBar", &AIMovement::HealthBar)
      .Field("healthbarRotation", &AIMovement::healthbarRotation)
      .Field("soundManager", &AIMovement::soundManager)
      .Field("TrainingAi", &AIMovement::TrainingAi)
      .Operation("InitializeWayPoints", &AIMovement::InitializeWayPoints)
      .Operation("ChooseNextPoint", &AIMovement::ChooseNextPoint)
      .Operation("MovementAndCheckObstacle", &AIMovement::MovementAndCheckObstacle)
      .Operation("CheckPlatformAhead", &AIMovement::CheckPlatformAhead)
      .Operation("UpdateHealthBarPosition", &AIMovement::UpdateHealthBarPosition)
      .Operation("EnableBombing", &AIMovement::EnableBombing)
      .Operation("CheckVisibleTargets", &AIMovement::CheckVisibleTargets)
      .Operation("ThrowBomb", &AIMovement::ThrowBomb)
      .Operation("KnockBack", &AIMovement::KnockBack)
      .Operation("RecoverFromKnockBack", &AIMovement::RecoverFromKnockBack)
      .Operation("DisableCharacter", &AIMovement::DisableCharacter)
      .Operation("DisableAfterTime", &AIMovement::DisableAfterTime)
      .Operation("DisableGameObject", &AIMovement::DisableGameObject);
}

}  // namespace game
