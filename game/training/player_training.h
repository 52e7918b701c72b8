#pragma once
// PlayerTraining: the training level's player controller, a reduced copy of the match one. It plays from the
// first frame with the joystick visible: the player walks until the bomb is handed out (after movementTime
// seconds of walking, not of waiting), then every release of the stick throws at one fixed spot where the
// targets stand. Panels ask to walk, then to let go; when totalTarget targets are down the completion panel
// scales in. No hit points, knockback, cameras or victory. Until then it pauses as a level does (PauseMenu).

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"
#include "game/combat/object_behaviour.h"

namespace engine {
class Animator;
class Joystick;
class PolylineRenderer;
class RigidBody;
class TypeRegistry;
}  // namespace engine

namespace game {

class SoundManager;

class PlayerTraining : public TargetCounter {
 public:
  static constexpr const char* kTypeName = "PlayerTraining";
  static constexpr int kThrowerIndex = 1;        ///< the player's bombs
  static constexpr int kPlayLayer = 1;           ///< animation layer weighted 1 once the hand holds a bomb
  static constexpr float kAimHeight = 0.1f;      ///< m, world height of the aim spot
  static constexpr float kCompleteDelay = 1.0f;  ///< s from the last target to the completion panel
  static constexpr float kCompleteScaleTime = 0.5f;     ///< s the completion panel takes to reach full size
  static constexpr const char* kNextScene = "Hexagon";  ///< where skipping or finishing leads
  /// The training level's scene in the build list: no level of the level window, opened on a first launch
  /// and from the main menu.
  static constexpr const char* kTrainingScene = "Training";

 private:
  engine::Ref<engine::Joystick> joystick;  ///< found on the first frame
  engine::Ref<engine::Animator> anim;      ///< found on the first frame
  engine::Ref<engine::RigidBody> rb;       ///< found on the first frame
  engine::Vec3 movementDirection{0};  ///< the last stick direction as (x, 0, y); unit length while moving

 public:
  float movementSpeed = 5;  ///< m/s, whatever the stick's deflection
  float rotateSpeed = 5;    ///< rad/s, greatest turning rate

 private:
  bool hasMoved = false;  ///< the bomb is out and its throw has not finished its cooldown
  bool canThrow = false;  ///< a throw may start

 public:
  float movementTime = 5;  ///< s of walking before the first bomb is handed out

 private:
  float movementwait = 0;  ///< s of walking counted so far; stays at movementTime once there

 public:
  engine::Ref<engine::SceneObject> myBomb;      ///< the bomb in the hand
  engine::Ref<engine::SceneObject> MoveCanvas;  ///< "walk" panel
  engine::Ref<engine::SceneObject> AimCanvas;   ///< "let go to throw" panel
  engine::Ref<engine::SceneObject> Aimer;       ///< the aim marker, with a particle effect and a child

 private:
  engine::Ref<SoundManager> soundManager;  ///< found on the first frame and when a bomb is handed out
  bool AimCanvasShown = false;             ///< the aim panel was shown at rest once
  engine::Ref<engine::PolylineRenderer> lineRenderer;  ///< draws the arc; found on the first frame

 public:
  float bombCooldownSpeed = 0;                       ///< s from a launch to the end of the throw
  engine::Ref<engine::SceneObject> defaultThrowPos;  ///< its x and z are the aim spot
  float h = 0;                                       ///< m, apex of the drawn arc above its start
  float gravity = 0;                                 ///< m/s², for drawing the arc; negative points down
  int trajectoryResolution = 0;                      ///< points of the drawn arc

 private:
  int currentTarget = 0;  ///< targets down so far

 public:
  int totalTarget = 0;                                      ///< targets down that complete the training
  engine::Ref<engine::SceneObject> TrainingCompleteCanvas;  ///< scales in when the training is complete
  /// Hidden when the completion panel shows: nothing is left to pause. May be empty.
  engine::Ref<engine::SceneObject> PauseButton;

 private:
  bool MoveCanvasShowed = false;  ///< a bomb was handed out once, so the walk panel is done

 public:
  /// Movement, facing, the walking count and the release that throws; each physics step.
  void MovementAndThrowBomb();
  /// Puts a bomb in the hand, arms the aimer and the release, and asks to let go.
  void SetBombNow();
  /// Places the aimer on the fixed spot and, while a throw may start, draws the arc to it.
  void CalculateAndDrawTrajectory();
  /// A bomb from the pool leaves the hand at the end of the frame toward the aimer; after the cooldown the
  /// next walking step hands out the next one.
  engine::Sequence ThrowBomb();
  /// A training target is down; enough of them start the completion.
  void TargetDown() override;
  /// Waits kCompleteDelay, then shows the completion panel and scales it to full size; from then on the
  /// training counts as seen ("TrainingSeen").
  engine::Sequence ShowTrainingComplete();
  /// Leaves the training for the arena; the training counts as seen, so the next launch opens a level.
  void SkipTraining();
  /// Starts the training over.
  void Retry();

  // ---- state, read-only (tests, the trace) ---------------------------------------------------------------
  [[nodiscard]] bool HasMoved() const { return hasMoved; }
  [[nodiscard]] bool CanThrow() const { return canThrow; }
  [[nodiscard]] float MovementWait() const { return movementwait; }
  [[nodiscard]] int CurrentTarget() const { return currentTarget; }
  /// The completion panel shows: the training is over, whatever is tapped next.
  [[nodiscard]] bool Completed() const;

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
