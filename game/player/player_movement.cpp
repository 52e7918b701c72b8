/*
 * Drives the player: the stick moves the character, and letting it go after a move throws a bomb
 * at the aimer. The physics step moves and throws, the frame step places the aimer and draws the
 * arc, and the work after the frame carries the health bar along. Sequences handle the throw's
 * cooldown, the recovery from a knock-back and the win scene. They all meet in a few flags:
 * gameStarted and won open and close play, gettingDamage suspends it, and hasMoved with canThrow
 * arms one throw. OnEnable must have gathered the components before StartGame uses them.
 */
#include "game/player/player_movement.h"

#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/polyline_renderer.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/joystick.h"
#include "game/audio/sound_manager.h"
#include "game/combat/bomb.h"
#include "game/combat/field_of_view.h"
#include "game/combat/health.h"
#include "game/combat/object_pooler.h"
#include "game/combat/ragdol_maintainer.h"

namespace game {

namespace {

constexpr float kMinDirectionLength = 0.00001f;  ///< shorter stick directions have no direction

// Drops the height, so that facings built from it turn the character about the vertical only and
// never tilt it towards a higher or lower target.
engine::Vec3 Flat(engine::Vec3 v) { return {v.x, 0, v.z}; }

/// The first object of the scene with this tag, active or not.
engine::SceneObject* FindTagged(const engine::World& world, std::string_view tag) {
  // The visit goes on over the remaining objects after a match; the null test is what keeps the
  // first one.
  engine::SceneObject* found = nullptr;
  world.ForEachObject([&](engine::SceneObject& o) {
    if (found == nullptr && o.CompareTag(tag)) found = &o;
  });
  return found;
}

engine::VirtualCamera& TaggedCamera(const engine::World& world, std::string_view tag, const char* what) {
  engine::SceneObject& o = engine::Require(world.FindWithTag(tag), what);
  return engine::Require(o.GetComponent<engine::VirtualCamera>(), what);
}

}  // namespace

void PlayerMovement::OnCreate() {
  // The set-up hides the aimer, so a character enabled later must still find it.
  Aimer = FindTagged(GetWorld(), "Aimer");
}

void PlayerMovement::OnEnable() {
  health = GetComponent<Health>();
  fieldOfView = GetComponent<FieldOfView>();
  rb = GetComponent<engine::RigidBody>();
  ragdolMaintainer = GetComponent<RagdolMaintainer>();
  lineRenderer = GetComponentInChildren<engine::PolylineRenderer>();
  soundManager = SoundManager::soundManager;
  if (trajectoryResolution > engine::PolylineRenderer::kMaxPoints) {
    engine::LogWarning("PlayerMovement on ", Object().Path(), ": trajectoryResolution ", trajectoryResolution,
                       " is more than a polyline holds; ", engine::PolylineRenderer::kMaxPoints,
                       " are drawn");
    trajectoryResolution = engine::PolylineRenderer::kMaxPoints;
  }

  // Measured once, in the pose the character has when enabled, and needs the ragdoll component
  // fetched above. OnAfterFrame adds it to the hip's current position.
  healthbarOffset = ragdolMaintainer->hip->GetTransform().Position() - GetTransform().Position();
  healthbarY = HealthBar->GetTransform().Position().y;
  confetti = GetWorld().FindWithTag("Confetti");
  anim = GetComponent<engine::Animator>();
  anim->SetLayerWeight(kPlayLayer, 0);

  // The joystick hides until the match starts; a character enabled later finds it hidden already.
  std::vector<engine::Joystick*> joysticks = GetWorld().FindComponents<engine::Joystick>(true);
  joystick = joysticks.empty() ? nullptr : joysticks.front();
  joystick->Object().SetActive(false);

  engine::SceneObject* hip = ragdolMaintainer->hip.Get();
  followcam = &TaggedCamera(GetWorld(), "FollowCam", "virtual camera tagged \"FollowCam\"");
  followcam->SetFollow(hip);
  wonCam = &TaggedCamera(GetWorld(), "WonCam", "virtual camera tagged \"WonCam\"");
  wonCam->SetFollow(hip);
  wonCam->SetLookAt(&Object());

  // While gameStarted is false this only places the aimer and hides it; no arc is drawn.
  CalculateAndDrawTrajectory();
}

void PlayerMovement::StartGame() {
  if (gameStarted) return;
  if (Aimer.Exists()) {
    engine::Require(Aimer->GetTransform().Child(0), "child of the aimer").Owner().SetActive(true);
  }
  engine::ParticleEffect& effect =
      engine::Require(Aimer->GetComponent<engine::ParticleEffect>(), "ParticleEffect on the aimer");
  effect.loop = true;
  effect.playOnEnable = true;
  effect.Play();
  // Read again because the singleton may have been set or replaced since OnEnable took its copy.
  soundManager = SoundManager::soundManager;
  joystick->Object().SetActive(true);
  // CalculateAndDrawTrajectory shows the aimer and the arc only when canThrow and gameStarted are
  // both true, so the next frame brings them up.
  canThrow = true;
  gameStarted = true;
  anim->SetLayerWeight(kPlayLayer, 1);
  myBomb->SetActive(true);
}

// Only hides the stick. What stops the character is the guard in OnPhysicsStep, which tests the
// win and the health itself.
void PlayerMovement::DisableControls() { joystick->Object().SetActive(false); }

void PlayerMovement::OnFrame() {
  if (won || !gameStarted) return;
  // During a knock-back neither branch runs for a living player, so the arc and the aimer stay
  // hidden as KnockBack left them.
  if (!gettingDamage && health->currentHealth > 0) CalculateAndDrawTrajectory();
  // Runs again on each frame after the death, which does no harm as each call merely sets the same
  // state.
  if (health->currentHealth <= 0) {
    DisableControls();
    lineRenderer->SetPointCount(0);
    Aimer->SetActive(false);
  }
}

void PlayerMovement::OnPhysicsStep() {
  if (won || !gameStarted || gettingDamage || health->currentHealth <= 0) return;
  MovementAndThrowBomb();
}

// One of three things happens per step: a pushed stick moves and turns the character, the first
// step at rest after a move throws, and further steps at rest only end the run animation.
void PlayerMovement::MovementAndThrowBomb() {
  const engine::Vec2 stick = joystick->Direction();
  movementDirection = {stick.x, 0, stick.y};
  if (stick.x * stick.x + stick.y * stick.y > 0) {
    // Full speed whatever the deflection.
    const float length = glm::length(movementDirection);
    // The division makes the length 1: at a movementSpeed of 5 and a step of 0.02 s the character
    // covers 0.1, with the stick half or fully pushed. A stick of (0.000001, 0) passes the test
    // above but is shorter than the limit, so it gives no movement instead of a direction made of
    // noise.
    movementDirection = length > kMinDirectionLength ? movementDirection / length : engine::Vec3(0);
    const float dt = GetWorld().DeltaTime();
    rb->MovePosition(rb->Position() + movementDirection * movementSpeed * dt);
    // Arms the throw that follows when the stick is let go; without it a character that never
    // moved would throw at once.
    hasMoved = true;
    anim->SetBool("Run", true);

    // Only the first listed target is looked at; a knocked-back one makes the character face its path.
    engine::Vec3 wanted = movementDirection;
    const std::vector<engine::Ref<engine::SceneObject>>& targets = fieldOfView->visibleTargets;
    if (!targets.empty()) {
      engine::SceneObject& first = *targets.front();
      const Character& enemy =
          engine::Require(first.GetComponent<Character>(), "a character on the first target");
      if (!enemy.IsKnockedBack()) wanted = Flat(first.GetTransform().Position() - GetTransform().Position());
    }
    // The turn is spread over several steps, and scaling by dt keeps its speed the same at any
    // step length.
    const engine::Vec3 facing = engine::TurnTowards(Flat(GetTransform().Forward()), wanted, rotateSpeed * dt);
    GetTransform().SetRotation(engine::LookRotation(facing, engine::kUp));
  } else if (hasMoved && canThrow) {
    StartSequence(ThrowBomb(), "ThrowBomb");
    canThrow = false;  // "Run" stays on until the next step at rest
  } else {
    anim->SetBool("Run", false);
  }
}

void PlayerMovement::CalculateAndDrawTrajectory() {
  // The default spot serves when nobody is visible and also when every visible target is knocked
  // back, as the search then returns null.
  engine::Vec3 aim = defaultThrowPos->GetTransform().Position();
  if (!fieldOfView->visibleTargets.empty()) {
    if (engine::SceneObject* target = FindClosestVisibleTarget(fieldOfView->visibleTargets)) {
      // The ragdoll's hip, not the root: a flung enemy is aimed at where its body lies.
      const RagdolMaintainer& ragdoll =
          engine::Require(target->GetComponent<RagdolMaintainer>(), "RagdolMaintainer on the target");
      aim = ragdoll.hip->GetTransform().Position();
    }
  }
  aim.y = kAimHeight;
  // Placed before the test that may hide it and return, because ThrowBomb launches toward the
  // aimer while canThrow is already false.
  Aimer->GetTransform().SetPosition(aim);
  if (!gameStarted || !canThrow) {
    Aimer->SetActive(false);
    return;
  }
  Aimer->SetActive(true);
  lineRenderer->SetPoints(
      CalculateTrajectoryPoints(myBomb->GetTransform().Position(), aim, h, gravity, trajectoryResolution));
}

// Returns null for an empty list or when all are knocked back. With a knocked-back target at 3 and
// two standing ones at 5, the first of the two at 5 is returned: the one at 3 never becomes the
// distance to beat, and an equal distance does not replace an earlier find.
engine::SceneObject* PlayerMovement::FindClosestVisibleTarget(
    const std::vector<engine::Ref<engine::SceneObject>>& visibleTargets) const {
  engine::SceneObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  const engine::Vec3 own = GetTransform().Position();
  for (const engine::Ref<engine::SceneObject>& candidate : visibleTargets) {
    engine::SceneObject& target = *candidate;
    const float distance = glm::distance(own, target.GetTransform().Position());
    if (!(distance < bestDistance)) continue;
    const Character& enemy =
        engine::Require(target.GetComponent<Character>(), "a character on a visible target");
    if (enemy.IsKnockedBack()) continue;  // passed over without taking its distance
    best = &target;
    bestDistance = distance;
  }
  return best;
}

// Samples a throw that rises by height above start and then falls to end, at equal steps of time.
// Gravity must be negative for a positive height, or the square roots have no real value. Take
// start.y 1, end.y 0, height 2 and gravity -10: the rise takes 0.63 s, the fall from 3 above the
// end 0.77 s, and the upward speed is 6.32. After 1.41 s the height is 1 + 8.9 - 9.9 = 0, the end.
std::vector<engine::Vec3> PlayerMovement::CalculateTrajectoryPoints(engine::Vec3 start, engine::Vec3 end,
                                                                    float height, float gravity,
                                                                    int resolution) {
  std::vector<engine::Vec3> points;
  if (resolution <= 0) return points;
  // One point has no span of time to spread over: it is the start.
  if (resolution == 1) return {start};
  points.resize(static_cast<std::size_t>(resolution));
  // Above the apex the fall time has no real value: such an end is reached at the apex instead.
  const float drop = std::min(end.y - start.y - height, 0.0f);
  // Time up to the apex plus time down from it. For an end 5 above the start and a height of 2,
  // drop is cut from 3 to 0, so only the rise counts and the last point lies 2 above the start,
  // straight below the end.
  const float time = std::sqrt(-2 * height / gravity) + std::sqrt(2 * drop / gravity);
  const float rise = std::sqrt(-2 * gravity * height);
  // The root has lost the direction, so it is put back here: negative gravity gives -1, and the
  // minus in the velocity turns that into an upward start.
  const float sign = gravity >= 0 ? 1.0f : -1.0f;
  // Nothing slows the horizontal motion, so distance over total time brings it to the end exactly
  // at the last sample; time must therefore not be zero.
  const engine::Vec3 velocity{(end.x - start.x) / time, -sign * rise, (end.z - start.z) / time};
  for (int i = 0; i < resolution; ++i) {
    // Dividing by one less than the count puts samples on both ends: 5 points lie at 0, 0.25, 0.5,
    // 0.75 and 1 of the time. A count of 1 would divide zero by zero, hence its own return above.
    const float t = time * (static_cast<float>(i) / static_cast<float>(resolution - 1));
    points[static_cast<std::size_t>(i)] = {start.x + velocity.x * t,
                                           start.y + velocity.y * t + 0.5f * gravity * t * t,
                                           start.z + velocity.z * t};
  }
  return points;
}

engine::Sequence PlayerMovement::ThrowBomb() {
  anim->SetBool("Throw", true);
  engine::Ref<engine::SceneObject> bomb =
      &engine::Require(ObjectPooler::instance->GetObject("Bomb"), "a copy from the pool \"Bomb\"");
  Bomb::TakeIntoHand(*bomb, *myBomb, Object());
  // The arc stays away through the cooldown, since canThrow is false and the per-frame work draws
  // none.
  lineRenderer->SetPointCount(0);
  co_await engine::EndOfFrame{};
  // The aimer was moved by this frame's per-frame work, also while hidden: the bomb leaves toward it now.
  engine::Require(bomb->GetComponent<Bomb>(), "Bomb on the pooled bomb").SetData(Aimer, PlayerIndex);
  soundManager->PlayThrowSound();
  co_await engine::Seconds{bombCooldownSpeed};
  anim->SetBool("Throw", false);
  // Forgets the move that caused this throw. Left true, it would make a resting character throw
  // again as soon as canThrow returns.
  hasMoved = false;
  if (gettingDamage || won) co_return;  // the recovery re-arms the hand; a won match never does
  myBomb->SetActive(true);
  canThrow = true;
  Aimer->SetActive(true);
}

void PlayerMovement::KnockBack() {
  if (won) return;
  soundManager->PlayPlayerHurt();
  myBomb->SetActive(false);
  lineRenderer->SetPointCount(0);
  // This flag halts movement and aiming, and keeps a throw still in its cooldown from putting a
  // bomb back into the hand of a character lying down.
  gettingDamage = true;
  Aimer->SetActive(false);
  ragdolMaintainer->TurnOnRagdoll();
  StartSequence(RecoverFromKnockBack(), "RecoverFromKnockBack");
  HealthBar->SetActive(true);
}

void PlayerMovement::TakeBlast() {
  // The ragdoll comes first and the damage second: if the blow uses up the last health, the body
  // is already down, and the recovery started here finds no health left and leaves it there.
  KnockBack();
  engine::Require(GetComponent<Health>(), "Health on the player").TakeDamage(EnemyPower);
}

engine::Sequence PlayerMovement::RecoverFromKnockBack() {
  co_await engine::Seconds{knockbackTime};
  if (!(health->currentHealth > 0)) co_return;  // still a ragdoll: the death is Health's
  gettingDamage = false;
  ragdolMaintainer->ResetPos();
  anim->SetBool("Run", false);
  myBomb->SetActive(true);
  // A move from before the blow must not count: with canThrow set again, a stick at rest would
  // otherwise throw the moment the character is up.
  hasMoved = false;
  canThrow = true;
  gettingDamage = false;
  HealthBar->SetActive(false);
}

void PlayerMovement::Won() {
  // Set at once, while gameStarted stays true until the win pose, so the health bar keeps
  // following during that wait.
  won = true;  // from now on the per-frame and per-step work and KnockBack do nothing
  StartSequence(WaitWonTransition(), "WaitWonTransition");
}

engine::Sequence PlayerMovement::WaitWonTransition() {
  co_await engine::Seconds{kWonPoseDelay};
  soundManager->PlayLevelClear();
  canThrow = false;
  gameStarted = false;  // the health bar stops following
  DisableControls();
  lineRenderer->SetPointCount(0);
  // The play layer is faded out before the win animation starts, as it was before the match, so
  // that its weight no longer acts on the pose.
  anim->SetLayerWeight(kPlayLayer, 0);
  wonCam->SetPriority(kWonCameraPriority);
  // The root stands still where it is; a pending recovery may still make it dynamic again later.
  ragdolMaintainer->TurnOffRagdoll();
  rb->SetKinematic(true);
  anim->SetBool("Run", false);
  anim->SetBool("Throw", false);
  HealthBar->SetActive(false);
  myBomb->SetActive(false);
  anim->Play("win");
  // For this time the camera still follows the hip and looks at the character; only then is it let
  // go and the confetti started.
  co_await engine::Seconds{kWonCameraHold};
  // The camera stays where it is from now on.
  wonCam->SetFollow(nullptr);
  wonCam->SetLookAt(nullptr);
  const engine::Vec3 root = GetTransform().Position();
  // Over the spot where the character stands, at a fixed world height that does not depend on the
  // ground below.
  confetti->GetTransform().SetPosition({root.x, kConfettiHeight, root.z});
  engine::Require(confetti->GetComponent<engine::ParticleEffect>(), "ParticleEffect on the confetti").Play();
  joystick->Object().SetActive(false);
}

void PlayerMovement::OnAfterFrame() {
  if (!gameStarted) return;
  engine::Transform& bar = HealthBar->GetTransform();
  bar.SetRotation(engine::EulerToQuat(healthbarRotation));
  // Follows the hip (and the ragdoll) in x and z at the height it had when enabled, never turning.
  engine::Vec3 position = ragdolMaintainer->hip->GetTransform().Position() + healthbarOffset;
  // Replaces the summed height, so of healthbarOffset only x and z have an effect: a hip at (2,
  // 0.5, 3), an offset of (0, 1, 0) and a healthbarY of 2 put the bar at (2, 2, 3), even when the
  // body drops to the ground.
  position.y = healthbarY;
  bar.SetPosition(position);
}

// The names are plain strings, so renaming a member in the code does not change the name it is
// registered under.
void PlayerMovement::Register(engine::TypeRegistry& r) {
  // Every field, in declaration order: the scene sets some, and the found ones are named when missing.
  r.Register<PlayerMovement>("PlayerMovement")
      .Field("joystick", &PlayerMovement::joystick)
      .Field("anim", &PlayerMovement::anim)
      .Field("rb", &PlayerMovement::rb)
      .Field("movementSpeed", &PlayerMovement::movementSpeed)
      .Field("rotateSpeed", &PlayerMovement::rotateSpeed)
      .Field("bombCooldownSpeed", &PlayerMovement::bombCooldownSpeed)
      .Field("gameStarted", &PlayerMovement::gameStarted)
      .Field("hasMoved", &PlayerMovement::hasMoved)
      .Field("canThrow", &PlayerMovement::canThrow)
      .Field("gettingDamage", &PlayerMovement::gettingDamage)
      .Field("myBomb", &PlayerMovement::myBomb)
      .Field("defaultThrowPos", &PlayerMovement::defaultThrowPos)
      .Field("lineRenderer", &PlayerMovement::lineRenderer)
      .Field("Aimer", &PlayerMovement::Aimer)
      .Field("h", &PlayerMovement::h)
      .Field("gravity", &PlayerMovement::gravity)
      .Field("trajectoryResolution", &PlayerMovement::trajectoryResolution)
      .Field("movementDirection", &PlayerMovement::movementDirection)
      .Field("ragdolMaintainer", &PlayerMovement::ragdolMaintainer)
      .Field("knockbackTime", &PlayerMovement::knockbackTime)
      .Field("fieldOfView", &PlayerMovement::fieldOfView)
      .Field("PlayerIndex", &PlayerMovement::PlayerIndex)
      .Field("PlayerPower", &PlayerMovement::PlayerPower)
      .Field("EnemyPower", &PlayerMovement::EnemyPower)
      .Field("health", &PlayerMovement::health)
      .Field("HealthBar", &PlayerMovement::HealthBar)
      .Field("healthbarOffset", &PlayerMovement::healthbarOffset)
      .Field("healthbarRotation", &PlayerMovement::healthbarRotation)
      .Field("healthbarY", &PlayerMovement::healthbarY)
      .Field("followcam", &PlayerMovement::followcam)
      .Field("wonCam", &PlayerMovement::wonCam)
      .Field("won", &PlayerMovement::won)
      .Field("confetti", &PlayerMovement::confetti)
      .Field("soundManager", &PlayerMovement::soundManager)
      .Operation("StartGame", &PlayerMovement::StartGame)
      .Operation("DisableControls", &PlayerMovement::DisableControls)
      .Operation("MovementAndThrowBomb", &PlayerMovement::MovementAndThrowBomb)
      .Operation("CalculateAndDrawTrajectory", &PlayerMovement::CalculateAndDrawTrajectory)
      .Operation("ThrowBomb", &PlayerMovement::ThrowBomb)
      .Operation("KnockBack", &PlayerMovement::KnockBack)
      .Operation("RecoverFromKnockBack", &PlayerMovement::RecoverFromKnockBack)
      .Operation("Won", &PlayerMovement::Won)
      .Operation("WaitWonTransition", &PlayerMovement::WaitWonTransition);
}

}  // namespace game
