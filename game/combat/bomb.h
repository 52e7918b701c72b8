#pragma once
// Bomb: the thrown bomb, a pooled copy with a rigid body. The thrower places it at the hand and at the end of
// that frame hands it a target and its own thrower index (SetData); the bomb then flies a drag-free ballistic
// arc with a fixed apex onto the target and blasts when its fuse runs out or when it touches an opposing
// character, another bomb or a prop. Deactivating it returns it to its pool.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"

namespace engine {
class Collider;
class RigidBody;
class TypeRegistry;
struct ContactEvent;
}  // namespace engine

namespace game {

class ObjectPooler;

/// The result of the launch computation.
struct LaunchData {
  const engine::Vec3 initialVelocity{0};  ///< m/s at launch
  const float timeToTarget = 0;           ///< s from the launch point to the target
};

class Bomb : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Bomb";

  engine::Ref<engine::RigidBody> ball;      ///< the bomb's own body, which flies
  engine::Ref<engine::SceneObject> target;  ///< where the arc ends (its transform); set by SetData
  float h = 25;                             ///< m, apex of the arc above the launch point
  float gravity = -18;                      ///< m/s², vertical gravity of the arc; negative points down
  float lifeTime = 0;                       ///< s, fuse from launch to blast
  engine::Ref<ObjectPooler> objectPooler;   ///< taken from ObjectPooler::instance on the first frame
  /// Who threw it (1 is the player); compared with the characters' PlayerIndex converted to float.
  float BombThrowerIndex = 0;
  float yForce = 0;                      ///< upward share of the explosion push
  float PlayerexplosionRadius = 5;       ///< m, blast radius of a bomb the player threw
  float EnemyexplosionRadius = 5;        ///< m, blast radius of anyone else's bomb
  float explosionForce = 700;            ///< N·s, size of the explosion push
  engine::SequenceHandle blastCorutine;  ///< the fuse Launch started; none while not launched

  /// Taken from the pool by `thrower`: the ball flies through the thrower's own body (its capsule and bones)
  /// from its start in the hand onward. Cleared when the bomb is put away.
  void SetThrower(engine::SceneObject& thrower);
  /// The first half of every throw: `pooled` (a copy from the pool "Bomb") takes the pose of the bomb shown
  /// in `hand`, which hides, and flies through `thrower`'s body. Returns the pooled copy's Bomb.
  static Bomb& TakeIntoHand(engine::SceneObject& pooled, engine::SceneObject& hand,
                            engine::SceneObject& thrower);
  /// The throw contract: the bomb already stands at its start pose. Stores the index and the target, then
  /// launches at once toward the target's present position.
  void SetData(engine::Ref<engine::SceneObject> _target, int _index);
  /// Sets the scene's gravity to this bomb's, gives the ball the launch velocity and starts the fuse.
  void Launch();
  /// The launch velocity and flight time from the present position to `target`. A target higher than `h`
  /// above the bomb is treated as lying at the apex, so the solution stays real.
  [[nodiscard]] LaunchData CalculateLaunchData() const;
  /// The fuse: waits `_time` seconds, then blasts (effect, deactivation, sound, explosion).
  engine::Sequence BlastAfterTime(float _time);

  /// The explosion around the bomb's position: knocks back, damages and pushes what is in the radius.
  void CheckPlayersInContact();
  /// Pushes one body away from the bomb.
  void ApplyExplosionForce(engine::RigidBody& rb);

  void OnFirstFrame() override;
  void OnContact(const engine::ContactEvent& contact) override;
  void OnDisable() override;

  static void Register(engine::TypeRegistry& r);

 private:
  /// Stops the fuse and blasts at the next frame; the zero fuse's handle is not kept.
  void DetonateNow();
  /// The explosion push on every body of a character: its root's and its bones' (active objects only).
  void PushBodies(engine::SceneObject& character);

  std::vector<engine::Collider*> blastHits_;  ///< the blast's overlap, kept from blast to blast
};

}  // namespace game
