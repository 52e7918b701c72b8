#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/base/assert.h"
#include "engine/base/log.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/content.h"

namespace engine {

// ---- the records ------------------------------------------------------------------------------------------

namespace physics_detail {

// A kinematic body's pose target: Bullet reads it at the start of the step and derives the body's velocity.
struct KinematicTarget final : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = pose; }
  void setWorldTransform(const btTransform& t) override { pose = t; }
};

struct BodyRecord {
  RigidBody* component = nullptr;  ///< null: a free slot
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<KinematicTarget> motion;    ///< attached while kinematic
  std::unique_ptr<btCompoundShape> compound;  ///< null when the shape is one collider's own
  std::vector<Collider*> shapeColliders;      ///< compound child i = shapeColliders[i], by Serial
  // A shape of one collider placed away from the object's origin is not wrapped in a compound (which would
  // cost Bullet a compound collision algorithm per pair): the Bullet body sits at the shape, at the object's
  // pose times this offset.
  Vec3 offsetPosition{0};  ///< m, in the object's space
  Quat offsetRotation{1, 0, 0, 0};
  bool hasOffset = false;
  std::uint64_t syncedVersion = 0;  ///< transform version last pushed or written
  std::uint32_t group = 0;          ///< broadphase group bits in use
  std::optional<Vec3> movePosition;
  std::optional<Quat> moveRotation;
  Vec3 moveVelocity{0};     ///< m/s added for the current step's move
  Vec3 moveOwnVelocity{0};  ///< m/s across gravity the body had of its own before the move
  bool moved = false;       ///< a move request ran this step: write the pose back
  int depth = 0;            ///< hierarchy depth, for writing parents before children
  bool inWorld = false;     ///< joined (enabled, object active)
  bool inBullet = false;
  bool shapeDirty = true;

  [[nodiscard]] std::uint64_t Serial() const { return component->Serial(); }
  [[nodiscard]] btTransform Offset() const { return ToBullet(offsetPosition, offsetRotation); }
  /// The Bullet body's pose for an object pose, and back (they differ by the shape's offset).
  [[nodiscard]] btTransform BodyPose(const btTransform& objectPose) const {
    return hasOffset ? objectPose * Offset() : objectPose;
  }
  [[nodiscard]] btTransform ObjectPose(const btTransform& bodyPose) const {
    return hasOffset ? bodyPose * Offset().inverse() : bodyPose;
  }
  /// A frame given in the object's space, in the Bullet body's space.
  [[nodiscard]] btTransform InBodySpace(const btTransform& inObject) const {
    return hasOffset ? Offset().inverse() * inObject : inObject;
  }
};

struct ColliderRecord {
  enum class Placement { None, BodyPart, Alone };
  Collider* component = nullptr;  ///< null: a free slot
  BodyRecord* attached = nullptr;
  Placement placement = Placement::None;
  std::unique_ptr<btCollisionObject> alone;  ///< the collision object of a static collider or a trigger
  std::shared_ptr<btCollisionShape> shape;   ///< made on first use
  /// The shape replaced by a size change, kept until the body that holds it is rebuilt.
  std::shared_ptr<btCollisionShape> previousShape;
  std::uint64_t syncedVersion = 0;
  int layer = -1;  ///< layer the filters were set for
  bool inWorld = false;
  bool placementDirty = false;

  [[nodiscard]] std::uint64_t Serial() const { return component->Serial(); }
};

struct JointRecord {
  Joint* component = nullptr;  ///< null: a free slot
  std::unique_ptr<btTypedConstraint> constraint;
  BodyRecord* a = nullptr;  ///< bodies the live constraint holds
  BodyRecord* b = nullptr;
  bool inWorld = false;
  bool framesCaptured = false;
  ObjectId framesConnected;  ///< the fields the frames were taken for
  Vec3 framesAnchor{0}, framesAxis{0};
  Vec3 framePosA{0}, framePosB{0};  ///< m, the joint frame in each object's space
  Quat frameRotA{1, 0, 0, 0}, frameRotB{1, 0, 0, 0};

  [[nodiscard]] std::uint64_t Serial() const { return component->Serial(); }
  /// The frames were taken for other bodies, anchor or axis than the fields hold now.
  [[nodiscard]] bool FramesStale() const {
    return !framesCaptured || component->connectedBody.Id() != framesConnected ||
           component->anchor != framesAnchor || component->axis != framesAxis;
  }
};

}  // namespace physics_detail

namespace {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::JointRecord;
using physics_detail::KinematicTarget;
using Placement = ColliderRecord::Placement;

// What a Bullet collision object's user index says its user pointer is.
[[maybe_unused]] constexpr int kUserNone = 0;  // query probes (never read: the other two are tested)
constexpr int kUserBody = 1;                   // BodyRecord*
constexpr int kUserCollider = 2;               // ColliderRecord* (a static collider or a trigger)

constexpr float kMaxRayDistance = 1e5f;  ///< m; longer (or infinite) rays are cut here

const BodyRecord* OwnerBodyOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kUserBody) return static_cast<const BodyRecord*>(o->getUserPointer());
  if (o->getUserIndex() == kUserCollider)
    return static_cast<const ColliderRecord*>(o->getUserPointer())->attached;
  return nullptr;
}

const Component* OwnerComponentOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kUserBody) return static_cast<const BodyRecord*>(o->getUserPointer())->component;
  if (o->getUserIndex() == kUserCollider)
    return static_cast<const ColliderRecord*>(o->getUserPointer())->component;
  return nullptr;
}

// Layers both ways, then: no pairs between static colliders, none between a body and its own triggers.
struct LayerFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
      return false;
    }
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const BodyRecord* b0 = OwnerBodyOf(o0);
    const BodyRecord* b1 = OwnerBodyOf(o1);
    if (b0 == b1) return false;  // also when both are static
    return !Ignores(b0, o1) && !Ignores(b1, o0);
  }
  // The body ignores the object's colliders when the object sits on or below its ignored object.
  static bool Ignores(const BodyRecord* body, const btCollisionObject* o) {
    const SceneObject* ignored = body != nullptr ? body->component->IgnoredObject() : nullptr;
    if (ignored == nullptr) return false;
    const Component* owner = OwnerComponentOf(o);
    if (owner == nullptr) return false;
    for (const Transform* t = &owner->GetTransform(); t != nullptr; t = t->Parent()) {
      if (&t->Owner() == ignored) return true;
    }
    return false;
  }
};

// Static or kinematic against static or kinematic: neither can move the other, so only triggers need the
// pair.
struct EngineDispatcher final : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && a->hasContactResponse() &&
        b->hasContactResponse()) {
      return false;
    }
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

// Materials combine by averaging, friction and bounciness alike.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return 0.5f * (a->getFriction() + b->getFriction());
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return 0.5f * (a->getRestitution() + b->getRestitution());
}

// Steeper than this a contact is a wall or another character's side, not ground (cos 45°).
constexpr float kGroundNormal = 0.7071f;

btTransform ColliderPose(const Collider& c) {
  const Transform& t = c.GetTransform();
  const Vec3 offset = t.Rotation() * (c.Center() * t.LossyScale());
  return ToBullet(t.Position() + offset, t.Rotation());
}

btTransform ObjectPoseOf(const Transform& t) { return ToBullet(t.Position(), t.Rotation()); }

// Up against the body's own gravity, or zero when it feels none (then every direction is "across").
Vec3 UpOf(const btRigidBody& body) {
  const Vec3 g = FromBullet(body.getGravity());
  const float length = glm::length(g);
  return length > 0 ? -g / length : Vec3(0);
}

Vec3 AcrossGravity(const Vec3& v, const Vec3& up) { return v - up * glm::dot(v, up); }

// Bullet scales velocity by (1 - d)^dt each step; choose d so one 0.02 s step scales it by 1 / (1 + drag *
// dt).
float DampingOf(float drag) {
  if (!(drag > 0)) return 0;
  const float dt = static_cast<float>(World::kFixedDeltaTime);
  const float perStep = 1.0f / (1.0f + drag * dt);
  return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

// The shortest rotation taking unit vector `from` onto unit vector `to`.
Quat RotationBetween(const Vec3& from, const Vec3& to) {
  const float d = glm::dot(from, to);
  if (d < -0.9999f) {
    Vec3 side = glm::cross(Vec3(1, 0, 0), from);
    if (glm::length(side) < 1e-3f) side = glm::cross(Vec3(0, 1, 0), from);
    return glm::angleAxis(kPi, glm::normalize(side));
  }
  const Vec3 c = glm::cross(from, to);
  return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

// Wakes the sleeping dynamic bodies whose boxes touch the box from lo to hi.
void WakeBodiesIn(btBroadphaseInterface& broadphase, const btVector3& lo, const btVector3& hi) {
  struct Waker final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == kUserBody && !o->isStaticOrKinematicObject() && !o->isActive())
        o->activate(true);
      return true;
    }
  } waker;
  broadphase.aabbTest(lo, hi, waker);
}

template <class T>
void InsertBySerial(std::vector<T*>& list, T* item) {
  auto it = std::lower_bound(list.begin(), list.end(), item,
                             [](const T* a, const T* b) { return a->Serial() < b->Serial(); });
  if (it == list.end() || *it != item) list.insert(it, item);
}

template <class T>
void EraseItem(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// One slot per record, reused after a component is destroyed.
template <class R>
struct RecordPool {
  std::vector<std::unique_ptr<R>> records;
  std::vector<std::int32_t> free;

  std::int32_t Take() {
    if (!free.empty()) {
      const std::int32_t slot = free.back();
      free.pop_back();
      *records[static_cast<std::size_t>(slot)] = R{};
      return slot;
    }
    records.push_back(std::make_unique<R>());
    return static_cast<std::int32_t>(records.size() - 1);
  }
  void Give(std::int32_t slot) {
    *records[static_cast<std::size_t>(slot)] = R{};
    free.push_back(slot);
  }
  [[nodiscard]] R& At(std::int32_t slot) const {
    ENGINE_ASSERT(slot >= 0 && static_cast<std::size_t>(slot) < records.size(),
                  "a physics slot names no record");
    return *records[static_cast<std::size_t>(slot)];
  }
};

}  // namespace

// ---- the Bullet side --------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
  struct RawPoint {
    Vec3 onFirst{0}, onSecond{0};  ///< m, on each collider's surface
    Vec3 normal{0};                ///< from the second collider toward the first
    float distance = 0;
  };
  struct Event {
    bool trigger = false;
    ObjectId first, second;  ///< colliders, first has the lower Serial
    std::uint64_t firstSerial = 0, secondSerial = 0;
    std::uint32_t firstPoint = 0, pointCount = 0;  ///< in points
  };

  btDefaultCollisionConfiguration config;
  EngineDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerFilter filter;
  btCompoundShape empty{false, 0};  ///< the shape of a body with no solid collider
  // Every component's record; taken out of Bullet by ~PhysicsWorld before they go.
  RecordPool<BodyRecord> bodies;
  RecordPool<ColliderRecord> colliders;
  RecordPool<JointRecord> joints;
  // Kept from step to step, so that a steady step allocates nothing for its events.
  std::vector<Event> events;
  std::vector<RawPoint> points;
  std::vector<Event> dispatching;  ///< this step's events while handlers run
  std::vector<RawPoint> dispatchingPoints;
  std::vector<ObjectId> receivers;
  ContactEvent contact;
};

PhysicsWorld::PhysicsWorld(World& world) : EngineSystem(world), impl_(std::make_unique<Impl>()) {
  gCalculateCombinedFrictionCallback = &AverageFriction;
  gCalculateCombinedRestitutionCallback = &AverageRestitution;
  gContactAddedCallback = &PhysicsWorld::WalkerContact;
  impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
  impl_->world.setGravity(ToBullet(gravity_));
  // Sleeping bodies and static colliders keep their boxes; whatever moves them updates its box itself.
  impl_->world.setForceUpdateAllAabbs(false);

  const std::string path = world.GetContent().Root() + "/physics.json";
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Status s = matrix_.LoadText(text.str(), path);
    if (!s) LogError("Collision matrix: ", s.ErrorMessage());
  }
}

PhysicsWorld::~PhysicsWorld() {
  // The World destroys its objects (and so every record's component) before its systems; anything left is
  // taken out of Bullet without hooks before the records go.
  for (JointRecord* j : std::vector<JointRecord*>(joints_)) RemoveJoint(*j->component);
  for (ColliderRecord* c : std::vector<ColliderRecord*>(colliders_)) RemoveCollider(*c->component);
  for (BodyRecord* b : std::vector<BodyRecord*>(bodies_)) RemoveBody(*b->component);
}

btDiscreteDynamicsWorld& PhysicsWorld::Bullet() const { return impl_->world; }

BodyRecord& PhysicsWorld::Rec(const RigidBody& body) const { return impl_->bodies.At(body.PhysicsSlot()); }
ColliderRecord& PhysicsWorld::Rec(const Collider& collider) const {
  return impl_->colliders.At(collider.PhysicsSlot());
}
JointRecord& PhysicsWorld::Rec(const Joint& joint) const { return impl_->joints.At(joint.PhysicsSlot()); }

std::uint32_t PhysicsWorld::MaskOfLayers(std::uint32_t layerBits) const {
  std::uint32_t mask = 0;
  for (int l = 0; l < 32; ++l) {
    if ((layerBits >> l) & 1u) mask |= matrix_.MaskOf(l);
  }
  return mask;
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
  if (object == nullptr) return nullptr;
  if (object->getUserIndex() == kUserCollider)
    return static_cast<const ColliderRecord*>(object->getUserPointer())->component;
  if (object->getUserIndex() != kUserBody) return nullptr;
  const auto* b = static_cast<const BodyRecord*>(object->getUserPointer());
  const auto& parts = b->shapeColliders;
  if (b->compound == nullptr) return parts.size() == 1 ? parts[0] : nullptr;
  if (childIndex < 0 || childIndex >= static_cast<int>(parts.size())) return nullptr;
  return parts[static_cast<std::size_t>(childIndex)];
}

std::shared_ptr<btConvexHullShape> PhysicsWorld::SharedHull(const std::vector<Vec3>& points, float margin) {
  std::vector<float> key;
  key.reserve(points.size() * 3 + 1);
  key.push_back(margin);
  for (const Vec3& p : points) key.insert(key.end(), {p.x, p.y, p.z});
  if (auto it = hulls_.find(key); it != hulls_.end()) {
    if (auto shared = it->second.lock()) return shared;
  }
  auto hull = std::make_shared<btConvexHullShape>();
  for (const Vec3& p : points) hull->addPoint(ToBullet(p), false);
  hull->setMargin(margin);
  hull->recalcLocalAabb();
  hulls_[key] = hull;
  return hull;
}

// ---- records ----------------------------------------------------------------------------------------------

std::int32_t PhysicsWorld::NewBody(RigidBody& component) {
  const std::int32_t slot = impl_->bodies.Take();
  BodyRecord& b = impl_->bodies.At(slot);
  b.component = &component;
  btRigidBody::btRigidBodyConstructionInfo info(component.Mass(), nullptr, &impl_->empty);
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(kUserBody);
  b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  b.body->setWorldTransform(ObjectPoseOf(component.GetTransform()));
  b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
  ApplySettings(b);
  return slot;
}

std::int32_t PhysicsWorld::NewCollider(Collider& component) {
  const std::int32_t slot = impl_->colliders.Take();
  impl_->colliders.At(slot).component = &component;
  return slot;
}

std::int32_t PhysicsWorld::NewJoint(Joint& component) {
  const std::int32_t slot = impl_->joints.Take();
  impl_->joints.At(slot).component = &component;
  return slot;
}

void PhysicsWorld::ReleaseBody(RigidBody& body) {
  RemoveBody(body);
  impl_->bodies.Give(body.PhysicsSlot());
}

void PhysicsWorld::ReleaseCollider(Collider& collider) {
  RemoveCollider(collider);
  impl_->colliders.Give(collider.PhysicsSlot());
}

void PhysicsWorld::ReleaseJoint(Joint& joint) {
  RemoveJoint(joint);
  impl_->joints.Give(joint.PhysicsSlot());
}

// ---- membership -------------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(RigidBody& component) {
  BodyRecord& b = Rec(component);
  if (b.inWorld) return;
  b.inWorld = true;
  PushPoseToBullet(b, true);
  b.syncedVersion = component.GetTransform().Version();
  b.shapeDirty = true;
  InsertBySerial(bodies_, &b);
  writeOrderDirty_ = jointsDirty_ = dirty_ = true;
  // Colliders below that belonged to a parent's body, or were static, now belong to this one.
  component.Object().ForEachInSubtree([&](SceneObject& o) {
    for (const auto& c : o.Components()) {
      auto* collider = dynamic_cast<Collider*>(c.get());
      if (collider != nullptr && collider->InWorld()) Rec(*collider).placementDirty = true;
    }
  });
}

void PhysicsWorld::RemoveBody(RigidBody& component) {
  BodyRecord& b = Rec(component);
  if (!b.inWorld) return;
  DetachJoints(b);
  if (b.inBullet) impl_->world.removeRigidBody(b.body.get());
  b.inBullet = false;
  // Its colliders fall back to a parent's body, or turn static, at the next flush. Nothing may point at the
  // body in the meantime (the broadphase filter reads the owners).
  for (ColliderRecord* c : colliders_) {
    if (c->attached != &b) continue;
    Detach(*c);
    c->placementDirty = true;
  }
  b.shapeColliders.clear();
  b.body->setCollisionShape(&impl_->empty);
  b.compound.reset();
  b.movePosition.reset();
  b.moveRotation.reset();
  b.moveVelocity = b.moveOwnVelocity = Vec3(0);
  b.shapeDirty = true;
  EraseItem(bodies_, &b);
  EraseItem(writeOrder_, &b);
  b.inWorld = false;
  dirty_ = jointsDirty_ = true;
}

void PhysicsWorld::AddCollider(Collider& component) {
  ColliderRecord& c = Rec(component);
  if (c.inWorld) return;
  c.inWorld = true;
  c.placementDirty = true;
  InsertBySerial(colliders_, &c);
  dirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& component) {
  ColliderRecord& c = Rec(component);
  if (!c.inWorld) return;
  BodyRecord* owner = c.placement == Placement::BodyPart ? c.attached : nullptr;
  Detach(c);
  ForgetPairsOf(component);
  EraseItem(colliders_, &c);
  c.inWorld = false;
  c.placementDirty = false;
  // The body's shape still holds this collider's, which may die with it: rebuild now.
  if (owner != nullptr && owner->inWorld) RebuildBody(*owner);
  c.previousShape.reset();
}

void PhysicsWorld::Detach(ColliderRecord& c) {
  if (c.placement == Placement::BodyPart && c.attached != nullptr) {
    EraseItem(c.attached->shapeColliders, c.component);
    c.attached->shapeDirty = true;
    dirty_ = true;
  } else if (c.placement == Placement::Alone && c.alone != nullptr) {
    impl_->world.removeCollisionObject(c.alone.get());
  }
  c.placement = Placement::None;
  c.attached = nullptr;
}

void PhysicsWorld::AddJoint(Joint& component) {
  JointRecord& j = Rec(component);
  if (!j.framesCaptured) CaptureFrames(j);
  if (j.inWorld) return;
  j.inWorld = true;
  InsertBySerial(joints_, &j);
  jointsDirty_ = dirty_ = true;
}

void PhysicsWorld::RemoveJoint(Joint& component) {
  JointRecord& j = Rec(component);
  if (!j.inWorld) return;
  DropConstraint(j);
  EraseItem(joints_, &j);
  j.inWorld = false;
}

void PhysicsWorld::DetachJoints(const BodyRecord& b) {
  for (JointRecord* j : joints_) {
    if (j->constraint == nullptr || (j->a != &b && j->b != &b)) continue;
    DropConstraint(*j);
    jointsDirty_ = dirty_ = true;
  }
}

void PhysicsWorld::DropConstraint(JointRecord& j) {
  if (j.constraint != nullptr) {
    impl_->world.removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.a = j.b = nullptr;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  matrix_.SetCollide(layerA, layerB, collide);
  filtersDirty_ = dirty_ = true;
}

// ---- bodies -----------------------------------------------------------------------------------------------

bool PhysicsWorld::BodyInWorld(const RigidBody& body) const { return Rec(body).inWorld; }

const std::vector<Collider*>& PhysicsWorld::BodyShapeColliders(const RigidBody& body) const {
  return Rec(body).shapeColliders;
}

void PhysicsWorld::BodySettingsChanged(RigidBody& body) { ApplySettings(Rec(body)); }

void PhysicsWorld::ApplySettings(BodyRecord& r) {
  const RigidBody& settings = *r.component;
  btRigidBody& b = *r.body;
  const bool kinematic = settings.IsKinematic();
  const float mass = settings.Mass();
  int flags =
      b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.setCollisionFlags(flags);

  if (kinematic) {
    // Mass 0 while kinematic, or Bullet solves it as a finite mass that pushes half as hard.
    b.setMassProps(0, btVector3(0, 0, 0));
    if (r.motion == nullptr) r.motion = std::make_unique<KinematicTarget>();
    r.motion->pose = b.getWorldTransform();
    b.setMotionState(r.motion.get());
  } else {
    btVector3 inertia(0, 0, 0);
    if (b.getCollisionShape() != nullptr) b.getCollisionShape()->calculateLocalInertia(mass, inertia);
    // An empty shape has no extent: give it the inertia of a small ball rather than none.
    if (!(inertia.x() > 0) || !(inertia.y() > 0) || !(inertia.z() > 0))
      inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
    b.setMassProps(mass, inertia);
    b.setMotionState(nullptr);  // dynamic poses are read from the body itself
  }
  b.updateInertiaTensor();

  if (settings.UseGravity()) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(ToBullet(gravity_));
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  b.setDamping(DampingOf(settings.Drag()), DampingOf(settings.AngularDrag()));
  b.setAngularFactor(btVector3(settings.FreezeRotationX() ? 0 : 1, settings.FreezeRotationY() ? 0 : 1,
                               settings.FreezeRotationZ() ? 0 : 1));

  if (settings.ContinuousCollision() && b.getCollisionShape() != nullptr) {
    btVector3 lo, hi;
    b.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    const float radius = std::max(1e-3f, std::min({half.x(), half.y(), half.z()}));
    b.setCcdMotionThreshold(radius);
    b.setCcdSweptSphereRadius(0.8f * radius);
  } else {
    b.setCcdMotionThreshold(0);
    b.setCcdSweptSphereRadius(0);
  }

  if (kinematic) {
    b.forceActivationState(DISABLE_DEACTIVATION);  // else it sleeps and never follows its target
  } else {
    b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
  }
}

void PhysicsWorld::BodyKindChanged(RigidBody& body) {
  // Bullet integrates a body only if it was added as dynamic: take it out, change it, put it back.
  BodyRecord& r = Rec(body);
  btRigidBody& b = *r.body;
  if (r.inWorld) DetachJoints(r);
  const bool wasIn = r.inBullet;
  if (wasIn) impl_->world.removeRigidBody(&b);
  if (body.IsKinematic()) {
    // Hold the current pose, or the first step turns the gap to the scene pose into a huge velocity.
    b.setInterpolationWorldTransform(b.getWorldTransform());
  }
  const btVector3 v = b.getLinearVelocity(), w = b.getAngularVelocity();
  ApplySettings(r);
  b.setLinearVelocity(v);
  b.setAngularVelocity(w);
  if (wasIn) {
    impl_->world.addRigidBody(&b, static_cast<int>(r.group), static_cast<int>(MaskOfLayers(r.group)));
    if (!body.IsKinematic()) b.activate(true);
  }
  if (r.inWorld) jointsDirty_ = dirty_ = true;
}

Vec3 PhysicsWorld::BodyVelocity(const RigidBody& body) const {
  return FromBullet(Rec(body).body->getLinearVelocity());
}

void PhysicsWorld::SetBodyVelocity(RigidBody& body, const Vec3& velocity) {
  btRigidBody& b = *Rec(body).body;
  b.activate(true);  // a sleeping body drops velocity changes otherwise
  b.setLinearVelocity(ToBullet(velocity));
}

Vec3 PhysicsWorld::BodyAngularVelocity(const RigidBody& body) const {
  return FromBullet(Rec(body).body->getAngularVelocity());
}

void PhysicsWorld::SetBodyAngularVelocity(RigidBody& body, const Vec3& velocity) {
  btRigidBody& b = *Rec(body).body;
  b.activate(true);
  b.setAngularVelocity(ToBullet(velocity));
}

void PhysicsWorld::AddBodyImpulse(RigidBody& body, const Vec3& impulse) {
  btRigidBody& b = *Rec(body).body;
  b.activate(true);
  b.applyCentralImpulse(ToBullet(impulse));
}

void PhysicsWorld::AddBodyForce(RigidBody& body, const Vec3& force) {
  btRigidBody& b = *Rec(body).body;
  b.activate(true);
  b.applyCentralForce(ToBullet(force));
}

bool PhysicsWorld::BodyPose(const RigidBody& body, Vec3* position, Quat* rotation) const {
  // A transform that game code has moved since the last step is the body's pose now; Bullet hears of it only
  // at the next step, and a move request made from its stale pose would fling the body back.
  const BodyRecord& r = Rec(body);
  if (!r.inWorld || body.GetTransform().Version() != r.syncedVersion) return false;
  const btTransform pose = r.ObjectPose(r.body->getWorldTransform());
  if (position != nullptr) *position = FromBullet(pose.getOrigin());
  if (rotation != nullptr) *rotation = FromBullet(pose.getRotation());
  return true;
}

void PhysicsWorld::TeleportBody(RigidBody& body) {
  BodyRecord& r = Rec(body);
  if (!r.inWorld) return;
  PushPoseToBullet(r, true);
  r.syncedVersion = body.GetTransform().Version();
}

void PhysicsWorld::PushPoseToBullet(BodyRecord& r, bool teleport) {
  const bool kinematic = r.component->IsKinematic();
  const btTransform pose = r.BodyPose(ObjectPoseOf(r.component->GetTransform()));
  if (kinematic && r.motion != nullptr) r.motion->pose = pose;
  if (kinematic && !teleport) return;  // Bullet moves it there during the step, with a velocity
  r.body->setWorldTransform(pose);
  r.body->setInterpolationWorldTransform(pose);
  if (!kinematic) r.body->activate(true);
  if (r.inBullet && r.inWorld) impl_->world.updateSingleAabb(r.body.get());
}

void PhysicsWorld::MoveBody(RigidBody& body, const Vec3& position) { Rec(body).movePosition = position; }

void PhysicsWorld::TurnBody(RigidBody& body, const Quat& rotation) { Rec(body).moveRotation = rotation; }

void PhysicsWorld::BodyFilterChanged(RigidBody& body) {
  // Pairs are filtered when they form: a fresh proxy forms them again.
  BodyRecord& r = Rec(body);
  if (r.inBullet && r.inWorld) impl_->world.refreshBroadphaseProxy(r.body.get());
}

bool PhysicsWorld::BodySleeping(const RigidBody& body) const {
  return Rec(body).body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeBody(RigidBody& body) { Rec(body).body->activate(true); }

// ---- colliders and joints ---------------------------------------------------------------------------------

bool PhysicsWorld::ColliderInWorld(const Collider& collider) const { return Rec(collider).inWorld; }

RigidBody* PhysicsWorld::AttachedBodyOf(const Collider& collider) const {
  const BodyRecord* b = Rec(collider).attached;
  return b != nullptr ? b->component : nullptr;
}

void PhysicsWorld::ColliderChanged(Collider& collider, bool shape) {
  ColliderRecord& c = Rec(collider);
  // A body still holds the old shape until it is rebuilt: it lives until then.
  if (shape && c.shape != nullptr) c.previousShape = std::move(c.shape);
  if (!c.inWorld) return;
  c.placementDirty = true;
  dirty_ = true;
}

bool PhysicsWorld::JointActive(const Joint& joint) const { return Rec(joint).constraint != nullptr; }

void PhysicsWorld::CaptureFrames(JointRecord& j) {
  // The joint frame in world space: at the anchor, its frame axis turned onto `axis`.
  const Joint& joint = *j.component;
  const Transform& t = joint.GetTransform();
  const Vec3 worldAnchor = t.TransformPoint(joint.anchor);
  const Vec3 worldAxis = SafeNormalize(t.TransformDirection(joint.axis));
  Quat align = IdentityQuat();
  if (glm::length(worldAxis) > 0) align = RotationBetween(joint.FrameAxis(), worldAxis);
  auto inFrameOf = [&](const Transform& body, Vec3& pos, Quat& rot) {
    const Quat inv = glm::inverse(body.Rotation());
    pos = inv * (worldAnchor - body.Position());
    rot = glm::normalize(inv * align);
  };
  inFrameOf(t, j.framePosA, j.frameRotA);
  if (const RigidBody* other = joint.connectedBody.Get()) {
    inFrameOf(other->GetTransform(), j.framePosB, j.frameRotB);
  } else {
    j.framePosB = worldAnchor;
    j.frameRotB = align;
  }
  j.framesCaptured = true;
  j.framesConnected = joint.connectedBody.Id();
  j.framesAnchor = joint.anchor;
  j.framesAxis = joint.axis;
}

// ---- flush: placements, shapes, joints --------------------------------------------------------------------

void PhysicsWorld::Flush() {
  // A joint whose bodies, anchor or axis changed since it took its frames takes them again from the poses now
  // (a joint added from code gets its fields after it was enabled).
  for (JointRecord* j : joints_) {
    if (!j->FramesStale()) continue;
    CaptureFrames(*j);
    DropConstraint(*j);
    jointsDirty_ = dirty_ = true;
  }
  if (!dirty_) return;
  dirty_ = false;
  ++settles_;
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    if (colliders_[i]->placementDirty) PlaceCollider(*colliders_[i]);
  }
  for (BodyRecord* b : bodies_) {
    if (b->shapeDirty) RebuildBody(*b);
  }
  for (ColliderRecord* c : colliders_) c->previousShape.reset();  // no body holds them now
  if (filtersDirty_) RefreshFilters(true);
  if (writeOrderDirty_) {
    writeOrderDirty_ = false;
    for (BodyRecord* b : bodies_) {
      b->depth = 0;
      for (const Transform* t = b->component->GetTransform().Parent(); t != nullptr; t = t->Parent())
        ++b->depth;
    }
    writeOrder_ = bodies_;
    // By depth, then Serial as in bodies_ (std::sort: a stable sort would allocate a buffer each time).
    std::sort(writeOrder_.begin(), writeOrder_.end(), [](const BodyRecord* a, const BodyRecord* b) {
      return a->depth != b->depth ? a->depth < b->depth : a->Serial() < b->Serial();
    });
  }
  if (jointsDirty_) RefreshJoints();
}

PhysicsWorld::BodyRecord* PhysicsWorld::BodyOn(const SceneObject& object) const {
  for (const auto& c : object.Components()) {
    auto* rb = dynamic_cast<RigidBody*>(c.get());
    if (rb != nullptr && rb->InWorld()) return &Rec(*rb);
  }
  return nullptr;
}

void PhysicsWorld::PlaceCollider(ColliderRecord& c) {
  Collider& collider = *c.component;
  c.placementDirty = false;
  Detach(c);
  ForgetPairsOf(collider);  // a new kind of pair (trigger or solid, other body) begins afresh

  BodyRecord* owner = nullptr;
  for (const Transform* t = &collider.GetTransform(); t != nullptr && owner == nullptr; t = t->Parent()) {
    owner = BodyOn(t->Owner());
  }
  if (c.shape == nullptr) c.shape = collider.MakeShape(glm::abs(collider.GetTransform().LossyScale()), *this);
  btCollisionShape* shape = c.shape.get();
  if (shape == nullptr) return;  // the collider logged why
  if (owner != nullptr && !collider.IsTrigger() && collider.StaticOnly()) {
    LogWarning(collider.TypeName(), " on ", collider.Object().Path(),
               " is static only; it stays out of the body on ", owner->component->Object().Path());
    owner = nullptr;
  }
  c.attached = owner;
  c.layer = collider.Object().Layer();
  c.syncedVersion = collider.GetTransform().Version();
  if (owner != nullptr && !collider.IsTrigger()) {
    c.placement = Placement::BodyPart;
    InsertBySerial(owner->shapeColliders, &collider);
    owner->shapeDirty = true;
    return;
  }
  c.placement = Placement::Alone;
  if (c.alone == nullptr) {
    c.alone = std::make_unique<btCollisionObject>();
    c.alone->setUserPointer(&c);
    c.alone->setUserIndex(kUserCollider);
  }
  btCollisionObject& o = *c.alone;
  o.setCollisionShape(shape);
  o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                      (collider.IsTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  o.setFriction(collider.Friction());
  o.setRestitution(collider.Bounciness());
  o.setWorldTransform(ColliderPose(collider));
  o.setInterpolationWorldTransform(o.getWorldTransform());
  const std::uint32_t group = LayerMask::Of(c.layer).bits;
  impl_->world.addCollisionObject(&o, static_cast<int>(group), static_cast<int>(MaskOfLayers(group)));
  // Triggers stay awake so they see sleeping visitors; solid static colliders sleep and keep their boxes.
  if (collider.IsTrigger() || owner != nullptr) {
    o.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    o.forceActivationState(ISLAND_SLEEPING);
  }
}

void PhysicsWorld::RebuildBody(BodyRecord& b) {
  b.shapeDirty = false;
  btRigidBody& body = *b.body;
  if (b.inBullet) impl_->world.removeRigidBody(&body);
  b.inBullet = false;
  std::unique_ptr<btCompoundShape> old = std::move(b.compound);
  const auto& parts = b.shapeColliders;
  const Transform& bt = b.component->GetTransform();
  const Quat inv = glm::inverse(bt.Rotation());
  // A part's pose relative to the body's object, as it is now.
  auto relative = [&](const Collider& p, Vec3& position, Quat& rotation) {
    if (&p.Object() == &b.component->Object()) {
      position = p.Center() * bt.LossyScale();
      rotation = IdentityQuat();
      return;
    }
    const btTransform world = ColliderPose(p);
    position = inv * (FromBullet(world.getOrigin()) - bt.Position());
    rotation = glm::normalize(inv * FromBullet(world.getRotation()));
  };
  Vec3 offsetPosition{0};
  Quat offsetRotation = IdentityQuat();
  btCollisionShape* shape = nullptr;
  if (parts.size() == 1) {
    shape = Rec(*parts[0]).shape.get();  // one shape needs no compound, wherever it sits
    relative(*parts[0], offsetPosition, offsetRotation);
  } else {
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
    for (Collider* p : parts) {
      Vec3 position;
      Quat rotation;
      relative(*p, position, rotation);
      b.compound->addChildShape(ToBullet(position, rotation), Rec(*p).shape.get());
    }
    shape = b.compound.get();
  }
  const bool hasOffset = offsetPosition != Vec3(0) || offsetRotation != IdentityQuat();
  if (hasOffset != b.hasOffset || offsetPosition != b.offsetPosition || offsetRotation != b.offsetRotation) {
    // The Bullet body moves to the new centre and keeps the object where it is, moving as it moved.
    const btTransform objectPose = b.ObjectPose(body.getWorldTransform());
    const btVector3 oldCentre = body.getWorldTransform().getOrigin();
    b.offsetPosition = offsetPosition;
    b.offsetRotation = offsetRotation;
    b.hasOffset = hasOffset;
    const btTransform pose = b.BodyPose(objectPose);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setLinearVelocity(body.getLinearVelocity() +
                           body.getAngularVelocity().cross(pose.getOrigin() - oldCentre));
    DetachJoints(b);  // their frames are in the body's space, which moved
  }
  body.setCollisionShape(shape);
  old.reset();
  const Collider* first = parts.empty() ? nullptr : parts[0];
  body.setFriction(first != nullptr ? first->Friction() : Collider::kDefaultFriction);
  body.setRestitution(first != nullptr ? first->Bounciness() : 0.0f);
  ApplySettings(b);  // also sets a kinematic body's target to its new pose
  const std::uint32_t group = GroupOf(b);
  b.group = group;
  impl_->world.addRigidBody(&body, static_cast<int>(group), static_cast<int>(MaskOfLayers(group)));
  b.inBullet = true;
  if (!b.component->IsKinematic()) body.activate(true);
  jointsDirty_ = true;
}

std::uint32_t PhysicsWorld::GroupOf(const BodyRecord& b) {
  // The layers of the colliders that make its shape; a body with none is on its own object's layer.
  std::uint32_t group = 0;
  for (const Collider* p : b.shapeColliders) group |= LayerMask::Of(p->Object().Layer()).bits;
  return group != 0 ? group : LayerMask::Of(b.component->Object().Layer()).bits;
}

void PhysicsWorld::RefreshJoints() {
  jointsDirty_ = false;
  for (JointRecord* j : joints_) {
    Joint& joint = *j->component;
    BodyRecord* a = BodyOn(joint.Object());
    const bool toWorld = joint.connectedBody.Id().IsNone();
    const RigidBody* connected = toWorld ? nullptr : joint.connectedBody.Get();
    BodyRecord* b = connected != nullptr && connected->InWorld() ? &Rec(*connected) : nullptr;
    auto live = [](const BodyRecord* r) {
      return r != nullptr && r->inBullet && !r->component->IsKinematic();
    };
    const bool want = live(a) && (toWorld || live(b)) && a != b;
    if (j->constraint != nullptr && (!want || j->a != a || j->b != b)) DropConstraint(*j);
    if (!want || j->constraint != nullptr) continue;
    const btTransform inA = a->InBodySpace(ToBullet(j->framePosA, j->frameRotA));
    const btTransform inB = b != nullptr ? b->InBodySpace(ToBullet(j->framePosB, j->frameRotB))
                                         : ToBullet(j->framePosB, j->frameRotB);
    j->constraint.reset(joint.MakeConstraint(*a->body, b != nullptr ? b->body.get() : nullptr, inA, inB));
    j->a = a;
    j->b = b;
    impl_->world.addConstraint(j->constraint.get(), true);  // jointed bones do not collide with each other
  }
}

void PhysicsWorld::RefreshFilters(bool all) {
  if (all) filtersDirty_ = false;
  auto refresh = [&](btCollisionObject* o, std::uint32_t group) {
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (proxy == nullptr) return;
    proxy->m_collisionFilterGroup = static_cast<int>(group);
    proxy->m_collisionFilterMask = static_cast<int>(MaskOfLayers(group));
    impl_->world.refreshBroadphaseProxy(o);
  };
  for (ColliderRecord* c : colliders_) {
    if (c->placement != Placement::Alone) continue;
    const int layer = c->component->Object().Layer();
    if (!all && layer == c->layer) continue;
    c->layer = layer;
    refresh(c->alone.get(), LayerMask::Of(layer).bits);
  }
  for (BodyRecord* b : bodies_) {
    if (!b->inBullet) continue;
    const std::uint32_t group = GroupOf(*b);
    if (!all && group == b->group) continue;
    b->group = group;
    refresh(b->body.get(), group);
  }
}

// ---- the step ---------------------------------------------------------------------------------------------

void PhysicsWorld::OnPhysicsStep(float dt) {
  ++step_;
  Flush();
  PushPoses();
  ApplyMoves(dt);
  impl_->world.stepSimulation(dt, 0, dt);  // exactly one tick of dt
  WriteBack();
  FindEvents();
  DispatchEvents();
}

void PhysicsWorld::SyncTransforms() {
  Flush();
  PushPoses();
}

void PhysicsWorld::PushPoses() {
  if (const std::uint64_t changes = GetWorld().LayerChanges(); changes != layerChanges_) {
    layerChanges_ = changes;
    RefreshFilters(false);  // objects that changed layer
  }
  for (BodyRecord* b : bodies_) {
    const std::uint64_t v = b->component->GetTransform().Version();
    if (v == b->syncedVersion) continue;
    PushPoseToBullet(*b, !b->component->IsKinematic());  // game code moved a dynamic body: teleport
    b->syncedVersion = v;
  }
  for (ColliderRecord* c : colliders_) {
    if (c->placement != Placement::Alone) continue;
    const Collider& collider = *c->component;
    const std::uint64_t v = collider.GetTransform().Version();
    if (v == c->syncedVersion) continue;
    const btBroadphaseProxy* proxy = c->alone->getBroadphaseHandle();
    btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
    c->alone->setWorldTransform(ColliderPose(collider));
    c->alone->setInterpolationWorldTransform(c->alone->getWorldTransform());
    impl_->world.updateSingleAabb(c->alone.get());
    c->syncedVersion = v;
    if (collider.IsTrigger()) continue;
    // Bullet wakes nothing for a moved static object: bodies asleep on it, or under its new place, are woken
    // here, so that a body on a sinking tile falls with it and one whose support slid away drops.
    lo.setMin(proxy->m_aabbMin);
    hi.setMax(proxy->m_aabbMax);
    WakeBodiesIn(impl_->broadphase, lo, hi);
  }
}

void PhysicsWorld::ApplyMoves(float dt) {
  for (BodyRecord* b : bodies_) {
    if (!b->movePosition && !b->moveRotation) continue;
    btRigidBody& body = *b->body;
    const bool kinematic = b->component->IsKinematic();
    btTransform pose = body.getWorldTransform();
    if (kinematic && b->motion != nullptr) b->motion->getWorldTransform(pose);  // this step's target
    // Requests are for the object; the Bullet body follows at its offset.
    btTransform objectPose = b->ObjectPose(pose);
    if (b->moveRotation) objectPose.setRotation(ToBullet(*b->moveRotation));
    if (kinematic) {
      if (b->movePosition) objectPose.setOrigin(ToBullet(*b->movePosition));
      if (b->motion != nullptr) b->motion->setWorldTransform(b->BodyPose(objectPose));
    } else {
      if (b->moveRotation) {
        pose = b->BodyPose(objectPose);
        body.setWorldTransform(pose);  // turning is set, not integrated: it works with frozen rotation too
        body.setInterpolationWorldTransform(pose);
      }
      if (b->movePosition) {
        // Carried to the target during this step on top of its own motion; WriteBack takes the carry away
        // again.
        const Vec3 v = FromBullet(body.getLinearVelocity());
        b->moveVelocity = (*b->movePosition - FromBullet(objectPose.getOrigin())) / dt;
        b->moveOwnVelocity = AcrossGravity(v, UpOf(body));
        body.setLinearVelocity(ToBullet(v + b->moveVelocity));
      }
      body.activate(true);
    }
    b->moved = true;
    b->movePosition.reset();
    b->moveRotation.reset();
  }
}

void PhysicsWorld::WriteBack() {
  for (BodyRecord* b : writeOrder_) {
    if (!b->inBullet) continue;
    btRigidBody& body = *b->body;
    if (b->component->IsKinematic() ? !b->moved : !body.isActive() && !b->moved) continue;
    Transform& transform = b->component->GetTransform();
    const btTransform t = b->ObjectPose(body.getWorldTransform());
    transform.SetPositionAndRotation(FromBullet(t.getOrigin()), FromBullet(t.getRotation()));
    b->syncedVersion = transform.Version();
    b->moved = false;
    if (b->moveVelocity != Vec3(0)) RemoveCarry(*b);
  }
}

float PhysicsWorld::FrictionImpulse(const btRigidBody& body) const {
  // The most friction the last step's contacts could give (N·s): each point's normal impulse times its
  // friction.
  float impulse = 0;
  btDispatcher& dispatcher = impl_->dispatcher;
  for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getBody0() != &body && m->getBody1() != &body) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      impulse += p.m_combinedFriction * p.getAppliedImpulse();
    }
  }
  return impulse;
}

bool PhysicsWorld::WalkerContact(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                                 const btCollisionObjectWrapper* second, int, int) {
  // A walker presses into whatever is in its way with its whole walk at every step; rubbing on a wall or
  // another character at that pressure would pin it there. It slides along them instead, and keeps its grip
  // on the ground.
  for (const btCollisionObjectWrapper* side : {first, second}) {
    const btCollisionObject* o = side->getCollisionObject();
    if (o->getUserIndex() != kUserBody) continue;
    const auto* b = static_cast<const BodyRecord*>(o->getUserPointer());
    if (b->moveVelocity == Vec3(0)) continue;
    const Vec3 up = UpOf(*static_cast<const btRigidBody*>(o));
    if (std::abs(glm::dot(FromBullet(point.m_normalWorldOnB), up)) < kGroundNormal)
      point.m_combinedFriction = 0;
  }
  return true;
}

void PhysicsWorld::RemoveCarry(BodyRecord& b) {
  // A body moved by requests walks. Across gravity it keeps only what is left of the velocity it had of its
  // own (an impulse): whatever the contacts of the step did across gravity (friction, a wall, a shove) is
  // spent on that first and never adds to it, so nothing builds up from one step to the next and a walker
  // knocked along the floor slides to a stop as a free body would. Along gravity it keeps falling (or
  // rising), less whatever part of the move's own climb or drop survived the step.
  btRigidBody& body = *b.body;
  const Vec3 up = UpOf(body);
  const Vec3 v = FromBullet(body.getLinearVelocity());
  const Vec3 own = b.moveOwnVelocity;
  const float ownSpeed = glm::length(own);
  float spent = glm::length(AcrossGravity(v - b.moveVelocity, up) - own);
  // A walk that cancels the slide leaves nothing to rub: the floor still takes what it would from a free
  // body.
  if (ownSpeed > spent) spent = std::max(spent, FrictionImpulse(body) * body.getInvMass());
  const Vec3 kept = ownSpeed > spent ? own * ((ownSpeed - spent) / ownSpeed) : Vec3(0);
  const float carry = glm::dot(b.moveVelocity, up);
  float along = glm::dot(v, up);
  along -= carry > 0 ? std::clamp(along, 0.0f, carry) : std::clamp(along, carry, 0.0f);
  body.setLinearVelocity(ToBullet(kept + up * along));
  b.moveVelocity = Vec3(0);
  b.moveOwnVelocity = Vec3(0);
}

// ---- events -----------------------------------------------------------------------------------------------

void PhysicsWorld::ForgetPairsOf(const Collider& c) {
  const std::uint64_t s = c.Serial();
  std::erase_if(touching_, [s](const PairState& p) { return p.key.a == s || p.key.b == s; });
}

void PhysicsWorld::FindEvents() {
  auto& events = impl_->events;
  auto& points = impl_->points;
  events.clear();
  points.clear();
  btDispatcher& dispatcher = impl_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    Collider* c0 = ColliderOf(m->getBody0(), m->getContactPoint(0).m_index0);
    Collider* c1 = ColliderOf(m->getBody1(), m->getContactPoint(0).m_index1);
    if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
    const bool swap = c1->Serial() < c0->Serial();
    const PairKey key{swap ? c1->Serial() : c0->Serial(), swap ? c0->Serial() : c1->Serial()};
    auto at = std::lower_bound(touching_.begin(), touching_.end(), key,
                               [](const PairState& p, const PairKey& k) { return p.key < k; });
    if (at == touching_.end() || at->key != key) at = touching_.insert(at, PairState{key});
    PairState& state = *at;
    state.lastSeen = step_;
    if (state.touching) continue;  // touching stays while any point remains (no flicker, through sleep)
    bool penetrating = false;
    for (int k = 0; k < n && !penetrating; ++k) penetrating = m->getContactPoint(k).getDistance() <= 0;
    if (!penetrating) continue;  // hovering, or a swept-collision prediction
    state.touching = true;

    const bool trigger = c0->IsTrigger() || c1->IsTrigger();
    const RigidBody* b0 = c0->AttachedRigidBody();
    const RigidBody* b1 = c1->AttachedRigidBody();
    const bool eligible =
        trigger ? (b0 != nullptr || b1 != nullptr)
                : ((b0 != nullptr && !b0->IsKinematic()) || (b1 != nullptr && !b1->IsKinematic()));
    if (!eligible) continue;
    Impl::Event e;
    e.trigger = trigger;
    Collider* first = swap ? c1 : c0;
    Collider* second = swap ? c0 : c1;
    e.first = first->Id();
    e.second = second->Id();
    e.firstSerial = first->Serial();
    e.secondSerial = second->Serial();
    e.firstPoint = static_cast<std::uint32_t>(points.size());
    if (!trigger) {
      for (int k = 0; k < n; ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        if (p.getDistance() > 0) continue;
        Impl::RawPoint r;
        const Vec3 onA = FromBullet(p.getPositionWorldOnA()), onB = FromBullet(p.getPositionWorldOnB());
        const Vec3 normalBtoA = FromBullet(p.m_normalWorldOnB);
        r.onFirst = swap ? onB : onA;
        r.onSecond = swap ? onA : onB;
        r.normal = swap ? -normalBtoA : normalBtoA;
        r.distance = p.getDistance();
        points.push_back(r);
      }
    }
    e.pointCount = static_cast<std::uint32_t>(points.size()) - e.firstPoint;
    events.push_back(e);
  }
  std::erase_if(touching_, [this](const PairState& p) { return p.lastSeen != step_; });
  std::sort(events.begin(), events.end(), [](const Impl::Event& a, const Impl::Event& b) {
    return a.firstSerial != b.firstSerial ? a.firstSerial < b.firstSerial : a.secondSerial < b.secondSerial;
  });
}

void PhysicsWorld::DispatchEvents() {
  if (impl_->events.empty()) return;
  // Handlers may change anything; work from plain ids and skip what left the world meanwhile.
  std::vector<Impl::Event>& events = impl_->dispatching;
  std::vector<Impl::RawPoint>& points = impl_->dispatchingPoints;
  events.swap(impl_->events);
  points.swap(impl_->points);
  World& world = GetWorld();
  std::vector<ObjectId>& receivers = impl_->receivers;
  ContactEvent& contact = impl_->contact;
  for (const Impl::Event& e : events) {
    for (int side = 0; side < 2; ++side) {
      auto* self = dynamic_cast<Collider*>(ResolveObject(side == 0 ? e.first : e.second));
      auto* other = dynamic_cast<Collider*>(ResolveObject(side == 0 ? e.second : e.first));
      if (self == nullptr || other == nullptr || !self->InWorld() || !other->InWorld()) break;
      const std::uint32_t hook = e.trigger ? kHookTrigger : kHookContact;
      receivers.clear();
      auto collect = [&](const SceneObject& o) {
        for (const auto& c : o.Components()) {
          if (c->HookMask() & hook) receivers.push_back(c->Id());
        }
      };
      collect(self->Object());
      if (RigidBody* body = self->AttachedRigidBody();
          body != nullptr && &body->Object() != &self->Object()) {
        collect(body->Object());
      }
      if (receivers.empty()) continue;
      RigidBody* otherBody = other->AttachedRigidBody();
      TriggerEvent triggerEvent;
      if (e.trigger) {
        triggerEvent = {self, other, otherBody, &other->Object()};
      } else {
        contact.collider = self;
        contact.otherCollider = other;
        contact.otherBody = otherBody;
        contact.otherObject = otherBody != nullptr ? &otherBody->Object() : &other->Object();
        contact.points.clear();
        for (std::uint32_t k = 0; k < e.pointCount; ++k) {
          const Impl::RawPoint& p = points[e.firstPoint + k];
          contact.points.push_back(side == 0 ? ContactPoint{p.onSecond, p.normal, p.distance}
                                             : ContactPoint{p.onFirst, -p.normal, p.distance});
        }
      }
      for (ObjectId id : receivers) {
        auto* c = static_cast<Component*>(ResolveObject(id));
        if (c == nullptr || !c->IsCreated() || !c->Object().ActiveInHierarchy()) continue;
        if (e.trigger) {
          world.Guard(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(triggerEvent); });
        } else {
          world.Guard(c, "OnContact", [&] { c->OnContact(contact); });
        }
      }
    }
  }
}

// ---- gravity and queries ----------------------------------------------------------------------------------

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  if (!IsFinite(gravity)) {
    LogError("PhysicsWorld: gravity is not a finite number; ignored");
    return;
  }
  gravity_ = gravity;
  impl_->world.setGravity(ToBullet(gravity));
  // Bullet updates awake bodies only; set every body's own, kinematic ones too so they carry it when they
  // turn.
  for (BodyRecord* b : bodies_) {
    if (b->component->UseGravity()) b->body->setGravity(ToBullet(gravity));
    if (!b->component->IsKinematic()) b->body->activate(true);
  }
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask) {
  std::vector<Collider*> out;
  OverlapSphere(center, radius, mask, out);
  return out;
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                 std::vector<Collider*>& out) {
  out.clear();
  if (!IsFinite(center) || !std::isfinite(radius) || radius < 0) {
    LogWarning("OverlapSphere: centre and radius must be finite and the radius not negative; nothing found");
    return;
  }
  Flush();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));

  struct Callback final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    LayerMask mask;
    std::vector<Collider*>* out = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask.bits) != 0;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0) return 0;  // hulls report near misses
      const bool probeFirst = w0->getCollisionObject() == probe;
      Collider* c =
          ColliderOf(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(), probeFirst ? i1 : i0);
      if (c != nullptr && mask.Contains(c->Object().Layer())) out->push_back(c);
      return 0;
    }
  } callback;
  callback.probe = &probe;
  callback.mask = mask;
  callback.out = &out;
  callback.m_collisionFilterGroup = -1;
  callback.m_collisionFilterMask = -1;
  impl_->world.contactTest(&probe, callback);
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->Serial() < b->Serial(); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                           RaycastHit* hit) {
  if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
    LogWarning("Raycast: origin, direction and distance must be numbers; nothing hit");
    return false;
  }
  const float length = glm::length(direction);
  if (length < 1e-6f || !(maxDistance > 0)) return false;
  const float reach = std::min(maxDistance, kMaxRayDistance);
  Flush();
  const Vec3 dir = direction / length;
  const btVector3 from = ToBullet(origin), to = ToBullet(origin + dir * reach);

  struct Callback final : btCollisionWorld::RayResultCallback {
    LayerMask mask;
    Collider* best = nullptr;
    btVector3 normal{0, 1, 0};
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask.bits) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      const int index = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = ColliderOf(r.m_collisionObject, index);
      if (c == nullptr || !mask.Contains(c->Object().Layer()) || r.m_hitFraction >= m_closestHitFraction) {
        return m_closestHitFraction;
      }
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      best = c;
      normal = normalInWorld ? r.m_hitNormalLocal
                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } callback;
  callback.mask = mask;
  callback.m_collisionFilterGroup = -1;
  callback.m_collisionFilterMask = -1;
  impl_->world.rayTest(from, to, callback);
  if (callback.best == nullptr) return false;
  if (hit != nullptr) {
    hit->collider = callback.best;
    hit->body = callback.best->AttachedRigidBody();
    hit->distance = callback.m_closestHitFraction * reach;
    hit->point = origin + dir * hit->distance;
    hit->normal = SafeNormalize(FromBullet(callback.normal));
  }
  return true;
}

// ---- validation -------------------------------------------------------------------------------------------

void PhysicsWorld::Validate(std::vector<std::string>& faults) const {
  auto fault = [&](auto&&... parts) { faults.push_back(Cat("physics: ", parts...)); };
  // A component is in the world exactly while it is enabled and active; the lists hold exactly those.
  auto check = [&](const auto& pool, const auto& list, const char* kind) {
    std::size_t joined = 0;
    for (std::size_t slot = 0; slot < pool.records.size(); ++slot) {
      const auto& r = *pool.records[slot];
      if (r.component == nullptr) continue;
      if (r.component->PhysicsSlot() != static_cast<std::int32_t>(slot))
        fault(r.component->Object().Path(), ": a ", kind, " whose slot ", r.component->PhysicsSlot(),
              " names record ", slot);
      if (r.inWorld != r.component->IsActiveAndEnabled())
        fault(r.component->Object().Path(), ": a ", kind,
              (r.inWorld ? " in the world while not live" : " live but out of the world"));
      if (r.inWorld) {
        ++joined;
        if (!std::binary_search(list.begin(), list.end(), &r,
                                [](const auto* a, const auto* b) { return a->Serial() < b->Serial(); }))
          fault(r.component->Object().Path(), ": a ", kind, " in the world but not in its list");
      }
    }
    if (joined != list.size()) fault(list.size(), " listed ", kind, "s for ", joined, " in the world");
  };
  check(impl_->bodies, bodies_, "body");
  check(impl_->colliders, colliders_, "collider");
  check(impl_->joints, joints_, "joint");
  for (const ColliderRecord* c : colliders_) {
    if (c->attached != nullptr && !c->attached->inWorld)
      fault(c->component->Object().Path(), ": a collider attached to a body out of the world");
    if (c->placement == Placement::BodyPart &&
        (c->attached == nullptr ||
         std::find(c->attached->shapeColliders.begin(), c->attached->shapeColliders.end(), c->component) ==
             c->attached->shapeColliders.end()))
      fault(c->component->Object().Path(), ": a body part missing from its body's shape");
  }
  for (const JointRecord* j : joints_) {
    if (j->constraint == nullptr) continue;
    for (const BodyRecord* b : {j->a, j->b}) {
      if (b != nullptr && (!b->inWorld || !b->inBullet || b->component->IsKinematic()))
        fault(j->component->Object().Path(), ": a live joint on a body that is out of Bullet or kinematic");
    }
  }
  // Every live component has its record (a body that never joined would be missing here).
  const World& world = GetWorld();
  for (const RigidBody* b : world.FindComponents<RigidBody>()) {
    if (b->IsActiveAndEnabled() && (b->PhysicsSlot() < 0 || !Rec(*b).inWorld))
      fault(b->Object().Path(), ": a live body out of the physics world");
  }
}

}  // namespace engine
