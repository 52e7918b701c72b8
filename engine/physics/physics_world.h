#pragma once
// The physics world of a World: one Bullet world behind the engine's own types. Created on first use by the
// first body or collider (`world.System<PhysicsWorld>()`).
//
// Each physics step (OnPhysicsStep): pending joins and shape rebuilds; static and kinematic poses pushed from
// the scene (a dynamic body whose transform game code changed is teleported); move-position requests,
// relative to those poses (so a body turned through its transform and moved by request does both); exactly
// one Bullet tick of `dt`; dynamic poses written back to the scene, parents before children; then contact and
// trigger events.
//
// Events: a pair of colliders "begins to touch" when some contact point has a distance <= 0, and stays
// touching while the pair has any contact point (so a resting or sleeping body reports once, and a body
// hovering just above reports nothing). A contact needs a dynamic body on at least one side; a trigger entry
// needs a body (kinematic or dynamic) on at least one side. Events are sorted by the colliders' Serial() and
// delivered after the step, to the components that override the hook on the collider's object and, when the
// collider belongs to a parent's body, on the body's object too; disabled components receive them, but only
// after their OnCreate ran. Handlers may change the world (deactivate objects, switch bodies kinematic): an
// event whose collider left the world earlier in the same dispatch is skipped.
//
// Queries see the poses of the last step (transforms moved since are picked up by the next step, or at once
// by SyncTransforms()).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/physics/collision_matrix.h"
#include "engine/physics/raycast_hit.h"

class btCollisionObject;
class btCollisionShape;
class btConvexHullShape;
class btDiscreteDynamicsWorld;
class btManifoldPoint;
struct btCollisionObjectWrapper;
class btRigidBody;

namespace engine {

class Collider;
class Joint;
class RigidBody;
class SceneObject;

// The physics world's record of each body, collider and joint: all of its Bullet-side state, defined in
// physics_world.cpp.
namespace physics_detail {
struct BodyRecord;
struct ColliderRecord;
struct JointRecord;
}  // namespace physics_detail

class PhysicsWorld final : public EngineSystem {
 public:
  static constexpr float kDefaultGravity = -9.81f;  ///< m/s², along y

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  void OnPhysicsStep(float dt) override;

  /// One vector for every body, including bodies already in the world and sleeping ones (they wake up).
  void SetGravity(const Vec3& gravity);
  [[nodiscard]] Vec3 Gravity() const { return gravity_; }

  /// Read from content/physics.json when the world is created; tests may change it. Takes effect at once.
  [[nodiscard]] const CollisionMatrix& Matrix() const { return matrix_; }
  void SetLayerCollision(int layerA, int layerB, bool collide);

  /// Colliders touching the sphere (triggers included) whose object's layer is in `mask`, each once, ordered
  /// by the collider's Serial().
  [[nodiscard]] std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                     LayerMask mask = LayerMask::All());
  /// The same into `out` (cleared first), so that a caller asking every step can keep one vector.
  void OverlapSphere(const Vec3& center, float radius, LayerMask mask, std::vector<Collider*>& out);
  /// The closest collider whose layer is in `mask` along the ray, within `maxDistance` m. A ray that starts
  /// inside a collider does not hit that collider. Triggers are hit. `hit` may be null.
  [[nodiscard]] bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                             LayerMask mask = LayerMask::All(), RaycastHit* hit = nullptr);

  /// Applies pending joins and pushes every moved static or kinematic pose now (queries see them at once).
  void SyncTransforms();
  /// Applies pending shape, placement and joint changes, as every query does first. When that happens changes
  /// the order Bullet keeps its bodies in, so a replay applies them at the moments the recorded run's queries
  /// did (Settles counts the times there was something to apply).
  void Settle() { Flush(); }
  [[nodiscard]] std::uint64_t Settles() const { return settles_; }

  /// Pairs currently touching (for tests and the trace).
  [[nodiscard]] std::size_t TouchingPairCount() const { return touching_.size(); }
  [[nodiscard]] std::size_t BodyCount() const { return bodies_.size(); }

  /// Membership faults (a body, collider or joint in the world while not enabled and active, or out of it
  /// while it is; lists and records that disagree). World::Validate reports them.
  void Validate(std::vector<std::string>& faults) const override;

  // ---- the physics bridge
  // ----------------------------------------------------------------------------------- The Bullet side of
  // every body, collider and joint lives here, in one record per component, made when the component first
  // needs it and kept until the component is destroyed (a body disabled and enabled again keeps its
  // velocity). The component holds the record's slot and calls these.
  [[nodiscard]] btDiscreteDynamicsWorld& Bullet() const;
  /// The slot of a new record for the component.
  [[nodiscard]] std::int32_t NewBody(RigidBody& body);
  [[nodiscard]] std::int32_t NewCollider(Collider& collider);
  [[nodiscard]] std::int32_t NewJoint(Joint& joint);
  /// Joins the world (enabled and active) and leaves it (disabled, inactive).
  void AddBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddJoint(Joint& joint);
  void RemoveJoint(Joint& joint);
  /// The component is being destroyed: out of the world, and its record freed.
  void ReleaseBody(RigidBody& body);
  void ReleaseCollider(Collider& collider);
  void ReleaseJoint(Joint& joint);

  [[nodiscard]] bool BodyInWorld(const RigidBody& body) const;
  /// Mass, gravity, damping, frozen axes or swept collision changed.
  void BodySettingsChanged(RigidBody& body);
  /// Kinematic switched: the body leaves Bullet and comes back as the other kind, keeping its velocity.
  void BodyKindChanged(RigidBody& body);
  [[nodiscard]] Vec3 BodyVelocity(const RigidBody& body) const;
  void SetBodyVelocity(RigidBody& body, const Vec3& velocity);
  [[nodiscard]] Vec3 BodyAngularVelocity(const RigidBody& body) const;
  void SetBodyAngularVelocity(RigidBody& body, const Vec3& velocity);
  void AddBodyImpulse(RigidBody& body, const Vec3& impulse);
  void AddBodyForce(RigidBody& body, const Vec3& force);
  /// The object's pose as of the last step, or false when game code moved the transform since.
  [[nodiscard]] bool BodyPose(const RigidBody& body, Vec3* position, Quat* rotation) const;
  /// The transform was set by SetPosition or SetRotation: Bullet's body goes there now.
  void TeleportBody(RigidBody& body);
  void MoveBody(RigidBody& body, const Vec3& position);
  void TurnBody(RigidBody& body, const Quat& rotation);
  /// The object whose colliders it ignores changed.
  void BodyFilterChanged(RigidBody& body);
  [[nodiscard]] bool BodySleeping(const RigidBody& body) const;
  void WakeBody(RigidBody& body);
  [[nodiscard]] const std::vector<Collider*>& BodyShapeColliders(const RigidBody& body) const;

  [[nodiscard]] bool ColliderInWorld(const Collider& collider) const;
  [[nodiscard]] RigidBody* AttachedBodyOf(const Collider& collider) const;
  /// The collider's placement (trigger, owner) or material changed; with `shape`, its size too.
  void ColliderChanged(Collider& collider, bool shape);

  [[nodiscard]] bool JointActive(const Joint& joint) const;

  /// One shared hull per identical point list (the hexagonal tiles share one).
  [[nodiscard]] std::shared_ptr<btConvexHullShape> SharedHull(const std::vector<Vec3>& points, float margin);
  /// Group and mask bits for a set of layers.
  [[nodiscard]] std::uint32_t MaskOfLayers(std::uint32_t layerBits) const;

 private:
  struct Impl;
  using BodyRecord = physics_detail::BodyRecord;
  using ColliderRecord = physics_detail::ColliderRecord;
  using JointRecord = physics_detail::JointRecord;
  struct PairKey {
    std::uint64_t a = 0, b = 0;  ///< collider serials, a < b
    friend auto operator<=>(const PairKey&, const PairKey&) = default;
  };
  struct PairState {
    PairKey key;
    std::uint64_t lastSeen = 0;  ///< step number
    bool touching = false;
  };

  [[nodiscard]] BodyRecord& Rec(const RigidBody& body) const;
  [[nodiscard]] ColliderRecord& Rec(const Collider& collider) const;
  [[nodiscard]] JointRecord& Rec(const Joint& joint) const;
  void Flush();
  void PlaceCollider(ColliderRecord& c);
  void RebuildBody(BodyRecord& b);
  void ApplySettings(BodyRecord& b);
  void PushPoseToBullet(BodyRecord& b, bool teleport);
  void RefreshJoints();
  void CaptureFrames(JointRecord& j);
  [[nodiscard]] static std::uint32_t GroupOf(const BodyRecord& b);
  /// The body on `object` that is in this world, or null.
  [[nodiscard]] BodyRecord* BodyOn(const SceneObject& object) const;
  /// The one teardown of a live constraint.
  void DropConstraint(JointRecord& j);
  /// Removes the joints that hold `body` from Bullet (before it leaves the world or changes kind).
  void DetachJoints(const BodyRecord& b);
  void RefreshFilters(bool all);
  void Detach(ColliderRecord& c);
  void ApplyMoves(float dt);
  void PushPoses();
  void WriteBack();
  void RemoveCarry(BodyRecord& b);
  static bool WalkerContact(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                            const btCollisionObjectWrapper* second, int, int);
  [[nodiscard]] float FrictionImpulse(const btRigidBody& body) const;
  /// The collider of a Bullet object (and a compound child index, or -1).
  [[nodiscard]] static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
  void FindEvents();
  void DispatchEvents();
  void ForgetPairsOf(const Collider& c);

  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, kDefaultGravity, 0};
  CollisionMatrix matrix_;
  std::vector<BodyRecord*> bodies_;         ///< in the world, by Serial
  std::vector<BodyRecord*> writeOrder_;     ///< bodies_, parents before children
  std::vector<ColliderRecord*> colliders_;  ///< in the world, by Serial
  std::vector<JointRecord*> joints_;        ///< in the world, by Serial
  std::vector<PairState> touching_;  ///< by key: a steady step inserts nothing, so it allocates nothing
  std::map<std::vector<float>, std::weak_ptr<btConvexHullShape>> hulls_;
  std::uint64_t step_ = 0;
  std::uint64_t settles_ = 0;
  std::uint64_t layerChanges_ = 0;  ///< the World's count when the filters were last refreshed
  bool dirty_ = false;
  bool jointsDirty_ = false;
  bool writeOrderDirty_ = false;
  bool filtersDirty_ = false;
};

}  // namespace engine
