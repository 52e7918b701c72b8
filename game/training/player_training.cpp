/*
 * Runs the training's loop of walking, being handed a bomb and releasing the stick to throw it.
 * Physics steps read the joystick and move the body; frames only place the aimer and draw the arc.
 * Two flags tie these together: SetBombNow sets hasMoved and canThrow, the release clears
 * canThrow, and ThrowBomb clears hasMoved after its cooldown, which lets a walking step hand out
 * the next bomb. Beside that loop, TargetDown counts fallen targets and starts the completion,
 * whose panel Completed reports.
 */
#include "game/training/player_training.h"

#include <vector>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/polyline_renderer.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/joystick.h"
#include "game/audio/sound_manager.h"
#include "game/base/saved_keys.h"
#include "game/combat/bomb.h"
#include "game/combat/object_pooler.h"
#include "game/player/player_movement.h"

namespace game {

namespace {
constexpr float kMinDirectionLength = 0.00001f;  ///< shorter stick directions have no direction
constexpr int kFrameRate = 60;

// Drops the height, so that turning stays about the vertical axis.
engine::Vec3 Flat(engine::Vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

void PlayerTraining::OnFirstFrame() {
  // Set again because currentTarget is a registered field and could start with a value from the
  // scene.
  currentTarget = 0;
  lineRenderer = GetComponentInChildren<engine::PolylineRenderer>();
  soundManager = SoundManager::soundManager;
  rb = GetComponent<engine::RigidBody>();
  // The joystick stays visible: the training plays from its first frame.
  std::vector<engine::Joystick*> joysticks = GetWorld().FindComponents<engine::Joystick>(true);
  joystick = joysticks.empty() ? nullptr : joysticks.front();
  anim = GetComponent<engine::Animator>();
  // The limit is written back to the field, so later frames ask CalculateTrajectoryPoints for no
  // more points than the renderer holds.
  if (trajectoryResolution > engine::PolylineRenderer::kMaxPoints) {
    engine::LogWarning("PlayerTraining on ", Object().Path(), ": trajectoryResolution ", trajectoryResolution,
                       " is more than a polyline holds; ", engine::PolylineRenderer::kMaxPoints,
                       " are drawn");
    trajectoryResolution = engine::PolylineRenderer::kMaxPoints;
  }
  GetWorld().SetTargetFrameRate(kFrameRate);
  anim->SetLayerWeight(kPlayLayer, 0);
}

void PlayerTraining::OnFrame() { CalculateAndDrawTrajectory(); }

void PlayerTraining::OnPhysicsStep() { MovementAndThrowBomb(); }

void PlayerTraining::MovementAndThrowBomb() {
  const engine::Vec2 stick = joystick->Direction();
  movementDirection = {stick.x, 0, stick.y};
  if (stick.x * stick.x + stick.y * stick.y > 0) {
    MoveCanvas->SetActive(false);
    const float length = glm::length(movementDirection);
    // Any tilt gives full speed: a stick at (0.3, 0.4) has length 0.5 and becomes (0.6, 0.8).
    // Lengths close to zero are not divided by.
    movementDirection = length > kMinDirectionLength ? movementDirection / length : engine::Vec3(0);
    const float dt = GetWorld().DeltaTime();
    rb->MovePosition(rb->Position() + movementDirection * movementSpeed * dt);
    anim->SetBool("Run", true);
    // With rotateSpeed 5 and a step of 0.02 s the turn is at most 0.1 rad per step, so a half turn
    // takes about 0.63 s.
    const engine::Vec3 facing =
        engine::TurnTowards(Flat(GetTransform().Forward()), movementDirection, rotateSpeed * dt);
    GetTransform().SetRotation(engine::LookRotation(facing, engine::kUp));
    // Only walking counts, and the step that reaches the goal only counts: the next one hands out the bomb.
    if (movementwait < movementTime) {
      // With steps of 0.02 s, 5 s of walking take about 250 steps. The count is not reset after a
      // throw, so later bombs come on the first walking step after the cooldown.
      movementwait += dt;
    } else if (!hasMoved) {
      SetBombNow();
      hasMoved = true;
    }
    // SetBombNow shows the panel in the middle of a walk; the flag keeps it up until the player
    // has rested once, and from then on walking hides it.
    if (AimCanvasShown) AimCanvas->SetActive(false);
  } else if (hasMoved && canThrow) {
    StartSequence(ThrowBomb(), "ThrowBomb");
    // Cleared at once, so the next resting step cannot start a second throw; that step takes the
    // last branch and ends the run animation.
    canThrow = false;
  } else {
    anim->SetBool("Run", false);
    if (!hasMoved && !MoveCanvasShowed) {
      MoveCanvas->SetActive(true);
    } else {
      AimCanvas->SetActive(true);
      AimCanvasShown = true;
    }
  }
}

void PlayerTraining::SetBombNow() {
  anim->SetLayerWeight(kPlayLayer, 1);
  myBomb->SetActive(true);
  MoveCanvas->SetActive(false);
  engine::Require(Aimer->GetTransform().Child(0), "child of the aimer").Owner().SetActive(true);
  engine::ParticleEffect& effect =
      engine::Require(Aimer->GetComponent<engine::ParticleEffect>(), "ParticleEffect on the aimer");
  effect.loop = true;
  // CalculateAndDrawTrajectory switches the aimer off while no throw may start, so this lets the
  // effect start when the aimer is enabled again.
  effect.playOnEnable = true;
  effect.Play();
  soundManager = SoundManager::soundManager;
  AimCanvas->SetActive(true);
  hasMoved = true;
  canThrow = true;
  MoveCanvasShowed = true;
}

// The aimer is placed before the early return, so it stays on the spot even while hidden:
// ThrowBomb gives it to the bomb after canThrow is already false. A spot at (2, 1.5, 8) gives an
// aim of (2, 0.1, 8).
void PlayerTraining::CalculateAndDrawTrajectory() {
  const engine::Vec3 spot = defaultThrowPos->GetTransform().Position();
  const engine::Vec3 aim{spot.x, kAimHeight, spot.z};
  Aimer->GetTransform().SetPosition(aim);
  if (!canThrow) {
    Aimer->SetActive(false);
    return;
  }
  Aimer->SetActive(true);
  lineRenderer->SetPoints(PlayerMovement::CalculateTrajectoryPoints(myBomb->GetTransform().Position(), aim, h,
                                                                    gravity, trajectoryResolution));
}

engine::Sequence PlayerTraining::ThrowBomb() {
  anim->SetBool("Throw", true);
  engine::Ref<engine::SceneObject> bomb =
      &engine::Require(ObjectPooler::instance->GetObject("Bomb"), "a copy from the pool \"Bomb\"");
  Bomb::TakeIntoHand(*bomb, *myBomb, Object());
  // Once canThrow is false the arc is no longer redrawn, but its old points would stay, so they
  // are removed here.
  lineRenderer->SetPointCount(0);
  co_await engine::EndOfFrame{};
  engine::Require(bomb->GetComponent<Bomb>(), "Bomb on the pooled bomb").SetData(Aimer, kThrowerIndex);
  soundManager->PlayThrowSound();
  // During this wait hasMoved is true and canThrow false: walking hands out no bomb and letting go
  // throws none.
  co_await engine::Seconds{bombCooldownSpeed};
  anim->SetBool("Throw", false);
  hasMoved = false;  // the next walking step hands out the next bomb
}

// Counts first, then compares: with totalTarget 3, the third call starts the completion.
void PlayerTraining::TargetDown() {
  ++currentTarget;
  if (currentTarget >= totalTarget) StartSequence(ShowTrainingComplete(), "ShowTrainingComplete");
}

engine::Sequence PlayerTraining::ShowTrainingComplete() {
  co_await engine::Seconds{kCompleteDelay};
  saved_keys::TrainingSeen().Write(1);
  TrainingCompleteCanvas->SetActive(true);
  if (engine::SceneObject* pause = PauseButton.Get()) pause->SetActive(false);
  engine::TweenSystem::Of(GetWorld())
      .LocalScale(*TrainingCompleteCanvas, 1.0f, kCompleteScaleTime)
      .SetEase(engine::Ease::Linear);
}

// An empty panel reference counts as not completed. PauseMenu::PlayRunning relies on this to tell
// whether the training can still be paused.
bool PlayerTraining::Completed() const {
  const engine::SceneObject* panel = TrainingCompleteCanvas.Get();
  return panel != nullptr && panel->ActiveSelf();
}

void PlayerTraining::SkipTraining() {
  saved_keys::TrainingSeen().Write(1);
  GetWorld().LoadScene(kNextScene);
}

// Unlike SkipTraining, this leaves the stored TrainingSeen value as it is.
void PlayerTraining::Retry() {
  engine::World& world = GetWorld();
  world.LoadScene(world.ActiveSceneBuildIndex());
}

void PlayerTraining::Register(engine::TypeRegistry& r) {
  // Every field, in declaration order: the scene sets some, and the found ones are named when missing.
  r.Register<PlayerTraining>("PlayerTraining")
      .Field("joystick", &PlayerTraining::joystick)
      .Field("anim", &PlayerTraining::anim)
      .Field("rb", &PlayerTraining::rb)
      .Field("movementDirection", &PlayerTraining::movementDirection)
      .Field("movementSpeed", &PlayerTraining::movementSpeed)
      .Field("rotateSpeed", &PlayerTraining::rotateSpeed)
      .Field("hasMoved", &PlayerTraining::hasMoved)
      .Field("canThrow", &PlayerTraining::canThrow)
      .Field("movementTime", &PlayerTraining::movementTime)
      .Field("movementwait", &PlayerTraining::movementwait)
      .Field("myBomb", &PlayerTraining::myBomb)
      .Field("MoveCanvas", &PlayerTraining::MoveCanvas)
      .Field("AimCanvas", &PlayerTraining::AimCanvas)
      .Field("Aimer", &PlayerTraining::Aimer)
      .Field("soundManager", &PlayerTraining::soundManager)
      .Field("AimCanvasShown", &PlayerTraining::AimCanvasShown)
      .Field("lineRenderer", &PlayerTraining::lineRenderer)
      .Field("bombCooldownSpeed", &PlayerTraining::bombCooldownSpeed)
      .Field("defaultThrowPos", &PlayerTraining::defaultThrowPos)
      .Field("h", &PlayerTraining::h)
      .Field("gravity", &PlayerTraining::gravity)
      .Field("trajectoryResolution", &PlayerTraining::trajectoryResolution)
      .Field("currentTarget", &PlayerTraining::currentTarget)
      .Field("totalTarget", &PlayerTraining::totalTarget)
      .Field("TrainingCompleteCanvas", &PlayerTraining::TrainingCompleteCanvas)
      .Field("PauseButton", &PlayerTraining::PauseButton)
      .Field("MoveCanvasShowed", &PlayerTraining::MoveCanvasShowed)
      .Operation("MovementAndThrowBomb", &PlayerTraining::MovementAndThrowBomb)
      .Operation("SetBombNow", &PlayerTraining::SetBombNow)
      .Operation("CalculateAndDrawTrajectory", &PlayerTraining::CalculateAndDrawTrajectory)
      .Operation("ThrowBomb", &PlayerTraining::ThrowBomb)
      .Operation("TargetDown", &PlayerTraining::TargetDown)
      .Operation("ShowTrainingComplete", &PlayerTraining::ShowTrainingComplete)
      .Operation("SkipTraining", &PlayerTraining::SkipTraining)
      .Operation("Retry", &PlayerTraining::Retry);
}

}  // namespace game
