#pragma once
// AIMovement: the enemy controller on every enemy's character root. It walks straight toward a randomly drawn
// waypoint, draws another when it arrives or when the ground probe ahead of its feet finds no floor, faces
// the closest character its view cone lists (or its path) and throws a pooled bomb at it when ready. A hit
// knocks it into its ragdoll; it stands up after knockbackTime or, with no hit points left, is switched off 3
// s later. Enemies stand still on the menu: the component is disabled in their templates and the match
// controller enables it when the match starts.

#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"
#include "game/combat/character.h"

namespace engine {
class Animator;
class Collider;
class RigidBody;
class TypeRegistry;
}  // namespace engine

namespace game {

class FieldOfView;
class Health;
class ObjectPooler;
class PlayerMovement;
class RagdolMaintainer;
class SoundManager;

class AIMovement : public Character {
 public:
  static constexpr const char* kTypeName = "AIMovement";
  static constexpr float kReachDistance = 0.1f;  ///< m, closer than this a waypoint counts as reached
  static constexpr float kMinDirectionLength = 0.00001f;  ///< m, shorter offsets have no direction
  static constexpr double kBombingDelay = 0.5;            ///< s from enabling to the first possible throw
  static constexpr float kTrainingDamage = 30;            ///< hit points a training enemy loses per knockback
  static constexpr double kSwitchOffDelay = 3;            ///< s from a death (or a kill zone) to deactivation
  static constexpr int kDeadLayer = 0;                    ///< no view cone targets it

  float movementSpeed = 5;  ///< m/s
  float rotateSpeed = 5;    ///< rad/s, greatest turning rate
  /// The waypoints: every active object tagged "WayPoints", refilled whenever the component is enabled.
  std::vector<engine::Ref<engine::SceneObject>> points;
  engine::Ref<engine::SceneObject> detectPoint;  ///< ahead of the feet; the ground probe looks here
  float platdormDetectRadius = 0;                ///< m, radius of the ground probe
  engine::LayerMask platformLayerMask;           ///< layers the ground probe sees

 private:
  engine::Ref<engine::RigidBody> rb;   ///< the root's own body, found on the first frame
  engine::Ref<engine::Animator> anim;  ///< found on the first frame
  int currentPointIndex = 0;           ///< index in points of the waypoint walked to
  engine::Vec3 movementDirection{0};   ///< unit or zero; fixed when a waypoint is chosen, then made level
  float changePointCooldown = 1;       ///< s between two ground probes
  bool isCheckingPlatform = false;     ///< a probe or its cooldown runs

 public:
  /// Knocked back, from a hit until recovery; read by bombs, explosions and throwers, never set by content.
  bool gettingDamage = false;
  float knockbackTime = 0;  ///< s from a knockback to the recovery

 private:
  engine::Ref<RagdolMaintainer> ragdolMaintainer;  ///< found on the first frame; its hip is the body's centre

 public:
  int PlayerIndex = 0;  ///< thrower index of this enemy's bombs; bombs never hurt their own index

 private:
  engine::Ref<engine::SceneObject> visibleTargets;  ///< the one target chosen to bomb, or none

 public:
  engine::Ref<Health> health;  ///< found on the first frame

 private:
  engine::Ref<PlayerMovement>
      playerMovement;                    ///< the player's; its PlayerPower is the damage this enemy takes
  engine::Ref<FieldOfView> fieldOfView;  ///< found on the first frame

 public:
  engine::Ref<engine::SceneObject> myBomb;  ///< the bomb in the hand, hidden while a throw or knockback runs

 private:
  bool canThrow = false;  ///< a throw may start

 public:
  float bombCooldownSpeed = 0;                 ///< s from a launch until the hand is armed again
  engine::Ref<engine::SceneObject> HealthBar;  ///< shown from a hit until recovery, and after death

 private:
  engine::Vec3 healthbarOffset{0};  ///< m, hip position minus the enemy's, measured on the first frame

 public:
  engine::Vec3 healthbarRotation{0};  ///< degrees, fixed Euler rotation of the bar

 private:
  float healthbarY = 0;  ///< m, world height of the bar, measured on the first frame

 public:
  /// Shared by every enemy; renewed when enabled if its pooler is gone (a new scene was loaded).
  static engine::Ref<ObjectPooler> objectPooler;

 private:
  engine::Ref<SoundManager> soundManager;  ///< the sound singleton, taken when enabled

 public:
  bool TrainingAi = false;  ///< the training level's enemy: fixed damage, no pooler, no player look-up

  // ---- patrol --------------------------------------------------------------------------------------------
  /// points = every active object tagged "WayPoints", in scene order.
  void InitializeWayPoints();
  /// Draws a waypoint other than the current one and heads for it. With one waypoint the enemy heads for it
  /// and stands once there; with none it stands. Either logs a warning, once per enemy.
  void ChooseNextPoint();
  /// One walking step: waypoint reached, move, facing, and a ground probe when none runs.
  void MovementAndCheckObstacle();
  /// Whether a collider tagged "Ground" lies within platdormDetectRadius of detectPoint.
  [[nodiscard]] bool IsPlatformAhead();
  /// One ground probe (a new waypoint when no ground is ahead), then changePointCooldown of rest.
  engine::Sequence CheckPlatformAhead();
  /// Keeps the bar at the hip in x and z, at its measured height, in its fixed rotation.
  void UpdateHealthBarPosition();

  // ---- targeting and bombing -----------------------------------------------------------------------------
  void EnableBombing();
  /// Chooses the closest listed character as the target and starts a throw when ready and the target is
  /// not knocked back.
  void CheckVisibleTargets();
  /// The strictly closest of the list (the earlier of two at equal distance), or nullptr for an empty list.
  [[nodiscard]] engine::SceneObject* FindClosestVisibleTarget(
      const std::vector<engine::Ref<engine::SceneObject>>& targets) const;
  /// A pooled bomb leaves the hand at the end of the frame toward the target chosen by then; the hand is
  /// armed again after bombCooldownSpeed unless a knockback runs.
  engine::Sequence ThrowBomb();

  // ---- knockback and death -------------------------------------------------------------------------------
  /// Ragdoll, damage (the player's PlayerPower, or kTrainingDamage), hurt sound, then recovery or death.
  /// Callers push the bodies afterwards.
  void KnockBack();
  /// Waits knockbackTime, then stands the enemy up where its hip lies, or takes it out of play if dead.
  engine::Sequence RecoverFromKnockBack();
  /// A dead enemy: indicator off, out of every view cone, switched off kSwitchOffDelay later.
  void DisableCharacter();
  engine::Sequence DisableAfterTime();
  /// Switches the enemy off kSwitchOffDelay from now (kill zones).
  void DisableGameObject();

  // ---- state, read-only (tests, the trace) ---------------------------------------------------------------
  [[nodiscard]] int CurrentPointIndex() const { return currentPointIndex; }
  [[nodiscard]] engine::Vec3 MovementDirection() const { return movementDirection; }
  [[nodiscard]] bool CanThrow() const { return canThrow; }
  [[nodiscard]] bool IsCheckingPlatform() const { return isCheckingPlatform; }
  [[nodiscard]] engine::SceneObject* Target() const { return visibleTargets.Get(); }
  /// Nothing to walk to: no waypoint, or arrived at the only one.
  [[nodiscard]] bool IsStanding() const { return standing; }

  // ---- as a character ------------------------------------------------------------------------------------
  [[nodiscard]] int ThrowerIndex() const override { return PlayerIndex; }
  [[nodiscard]] bool IsKnockedBack() const override { return gettingDamage; }
  /// KnockBack, which takes the damage itself.
  void TakeBlast() override { KnockBack(); }

  void OnEnable() override;
  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnAfterFrame() override;

  static void Register(engine::TypeRegistry& r);

 private:
  bool standing = false;                   ///< see IsStanding
  bool warnedTooFewWaypoints = false;      ///< the warning about fewer than two waypoints was logged
  std::vector<engine::Collider*> ground_;  ///< the ground probe's overlap, kept from probe to probe
};

}  // namespace game
