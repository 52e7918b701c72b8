#pragma once
// PlayerMovement: the controller on the player's character root (tagged "Player"). It owns the match state of
// the player (started, free to throw, knocked back, won), turns the on-screen joystick into movement each
// physics step, faces an enemy or the path, aims and throws on the release of the stick, handles knockback
// and recovery, keeps the health bar over the character, and runs the victory sequence.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"
#include "game/combat/character.h"

namespace engine {
class Animator;
class Joystick;
class PolylineRenderer;
class RigidBody;
class TypeRegistry;
class VirtualCamera;
}  // namespace engine

namespace game {

class FieldOfView;
class Health;
class RagdolMaintainer;
class SoundManager;

class PlayerMovement : public Character {
 public:
  static constexpr const char* kTypeName = "PlayerMovement";
  static constexpr float kAimHeight = 0.1f;      ///< m, world height of the aim point
  static constexpr int kPlayLayer = 1;           ///< animation layer weighted 1 while playing, 0 otherwise
  static constexpr int kWonCameraPriority = 15;  ///< above the follow camera's
  static constexpr float kWonPoseDelay = 1.0f;   ///< s from Won to the victory pose
  static constexpr float kWonCameraHold = 0.1f;  ///< s from the pose to the frozen camera and the confetti
  static constexpr float kConfettiHeight = 10;   ///< m

 private:
  engine::Ref<engine::Joystick> joystick;  ///< the scene's on-screen joystick, found when enabled
  engine::Ref<engine::Animator> anim;      ///< found when enabled
  engine::Ref<engine::RigidBody> rb;       ///< the root's own body, found when enabled

 public:
  float movementSpeed = 5;      ///< m/s, whatever the stick's deflection
  float rotateSpeed = 720;      ///< rad/s, greatest turning rate
  float bombCooldownSpeed = 1;  ///< s from a launch until the next throw is allowed

 private:
  bool gameStarted = false;  ///< set by StartGame, cleared by the victory sequence
  bool hasMoved = false;     ///< the stick was deflected since the last throw or recovery
  bool canThrow = false;     ///< a throw may start

 public:
  /// Knocked back; read by explosions and the enemies, which leave a knocked-back player alone.
  bool gettingDamage = false;
  engine::Ref<engine::SceneObject> myBomb;  ///< the bomb in the hand, shown while a throw is possible
  engine::Ref<engine::SceneObject> defaultThrowPos;  ///< its x and z are the aim spot when no target is seen

 private:
  engine::Ref<engine::PolylineRenderer> lineRenderer;  ///< draws the arc; found when enabled
  engine::Ref<engine::SceneObject> Aimer;              ///< the aim marker, tagged "Aimer"; found at creation

 public:
  float h = 2;                   ///< m, apex of the drawn arc above its start
  float gravity = -20;           ///< m/s², for drawing the arc; negative points down
  int trajectoryResolution = 0;  ///< points of the drawn arc

 private:
  engine::Vec3 movementDirection{0};  ///< the last stick direction as (x, 0, y); unit length while moving
  engine::Ref<RagdolMaintainer> ragdolMaintainer;  ///< found when enabled; its hip is the visual centre

 public:
  float knockbackTime = 0;  ///< s from a knockback to the recovery

 private:
  engine::Ref<FieldOfView> fieldOfView;  ///< found when enabled

 public:
  int PlayerIndex = 1;    ///< thrower index of the player's bombs
  float PlayerPower = 0;  ///< damage an enemy takes on each knockback (written by the power screen)
  float EnemyPower = 0;   ///< damage the player takes from an enemy's explosion or a punching hazard

 private:
  engine::Ref<Health> health;  ///< found when enabled

 public:
  engine::Ref<engine::SceneObject> HealthBar;  ///< shown over the character while it is knocked back

 private:
  engine::Vec3 healthbarOffset{0};  ///< m, hip position minus the character's, taken when enabled

 public:
  engine::Vec3 healthbarRotation{0};  ///< degrees, fixed Euler rotation of the bar

 private:
  float healthbarY = 0;                          ///< m, world height of the bar, taken when enabled
  engine::Ref<engine::VirtualCamera> followcam;  ///< tagged "FollowCam", found when enabled
  engine::Ref<engine::VirtualCamera> wonCam;     ///< tagged "WonCam", found when enabled
  bool won = false;                              ///< the match is won; never cleared
  engine::Ref<engine::SceneObject> confetti;     ///< tagged "Confetti", found when enabled
  engine::Ref<SoundManager> soundManager;        ///< the sound singleton, found when enabled and in StartGame

 public:
  // ---- match state ---------------------------------------------------------------------------------------
  /// Arms the character when the match begins; a second call does nothing.
  void StartGame();
  /// Hides the on-screen joystick.
  void DisableControls();

  // ---- movement, aim and throw ---------------------------------------------------------------------------
  /// Movement, facing and the release of the stick that starts a throw; each physics step while playing.
  void MovementAndThrowBomb();
  /// Places the aimer under the closest visible enemy (or on the default spot) and draws the arc to it.
  void CalculateAndDrawTrajectory();
  /// The closest listed enemy that is not knocked back, or none.
  [[nodiscard]] engine::SceneObject* FindClosestVisibleTarget(
      const std::vector<engine::Ref<engine::SceneObject>>& visibleTargets) const;
  /// `resolution` points of the drag-free arc from `start` over an apex `height` above it to `end`. A single
  /// point is the start itself; a target above the apex is treated as lying at the apex.
  [[nodiscard]] static std::vector<engine::Vec3> CalculateTrajectoryPoints(engine::Vec3 start,
                                                                           engine::Vec3 end, float height,
                                                                           float gravity, int resolution);
  /// The throw: a bomb from the pool leaves the hand at the end of the frame; the hand is re-armed after the
  /// cooldown.
  engine::Sequence ThrowBomb();

  // ---- knockback -----------------------------------------------------------------------------------------
  /// Ragdoll on before it returns (so the caller's damage and forces act on the free bones); no damage.
  void KnockBack();
  /// Waits knockbackTime, then stands the character up where its hip lies if it is still alive.
  engine::Sequence RecoverFromKnockBack();

  // ---- victory -------------------------------------------------------------------------------------------
  /// The last enemy died: input stops at once and the victory sequence starts.
  void Won();
  /// kWonPoseDelay after Won: sound, pose and the victory camera; kWonCameraHold later the camera freezes and
  /// the confetti falls over the character.
  engine::Sequence WaitWonTransition();

  // ---- state, read-only (tests, the trace) ---------------------------------------------------------------
  [[nodiscard]] bool GameStarted() const { return gameStarted; }
  [[nodiscard]] bool HasMoved() const { return hasMoved; }
  [[nodiscard]] bool CanThrow() const { return canThrow; }
  [[nodiscard]] bool IsWon() const { return won; }
  [[nodiscard]] engine::Vec3 MovementDirection() const { return movementDirection; }
  [[nodiscard]] engine::SceneObject* GetAimer() const { return Aimer.Get(); }

  // ---- as a character ------------------------------------------------------------------------------------
  [[nodiscard]] int ThrowerIndex() const override { return PlayerIndex; }
  [[nodiscard]] bool IsKnockedBack() const override { return gettingDamage; }
  /// KnockBack, then the enemy's power (EnemyPower) off its health.
  void TakeBlast() override;

  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnAfterFrame() override;

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
