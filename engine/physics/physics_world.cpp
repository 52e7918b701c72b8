#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_events.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/content.h"

namespace engine {
namespace {

// What a Bullet collision object's user index says its user pointer is.
[[maybe_unused]] constexpr int kUserNone = 0;  // query probes (never read: the other two are tested)
constexpr int kUserBody = 1;                   // RigidBody*
constexpr int kUserCollider = 2;               // Collider* (a static collider or a trigger)

constexpr float kMaxRayDistance = 1e5f;  ///< m; longer (or infinite) rays are cut here

RigidBody* OwnerBodyOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kUserBody) return static_cast<RigidBody*>(o->getUserPointer());
  if (o->getUserIndex() == kUserCollider)
    return static_cast<Collider*>(o->getUserPointer())->AttachedRigidBody();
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
    const RigidBody* b0 = OwnerBodyOf(o0);
    const RigidBody* b1 = OwnerBodyOf(o1);
    if (b0 == b1) return false;  // also when both are static
    return !Ignores(b0, o1) && !Ignores(b1, o0);
  }
  // The body ignores the object's colliders when the object sits on or below its ignored object.
  static bool Ignores(const RigidBody* body, const btCollisionObject* o) {
    const SceneObject* ignored = body != nullptr ? body->IgnoredObject() : nullptr;
    if (ignored == nullptr) return false;
    const Component* owner = nullptr;
    if (o->getUserIndex() == kUserBody) owner = static_cast<const RigidBody*>(o->getUserPointer());
    if (o->getUserIndex() == kUserCollider) owner = static_cast<const Collider*>(o->getUserPointer());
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

btTransform ColliderPose(Collider& c) {
  const Transform& t = c.GetTransform();
  const Vec3 offset = t.Rotation() * (c.Center() * t.LossyScale());
  return ToBullet(t.Position() + offset, t.Rotation());
}

// Up against the body's own gravity, or zero when it feels none (then every direction is "across").
Vec3 UpOf(const btRigidBody& body) {
  const Vec3 g = FromBullet(body.getGravity());
  const float length = glm::length(g);
  return length > 0 ? -g / length : Vec3(0);
}

Vec3 AcrossGravity(const Vec3& v, const Vec3& up) { return v - up * glm::dot(v, up); }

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
  // The World destroys its objects before its systems; anything left here is detached without hooks.
  for (Joint* j : std::vector<Joint*>(joints_)) RemoveJoint(*j);
  for (Collider* c : std::vector<Collider*>(colliders_)) RemoveCollider(*c);
  for (RigidBody* b : std::vector<RigidBody*>(bodies_)) RemoveBody(*b);
}

btDiscreteDynamicsWorld& PhysicsWorld::Bullet() const { return impl_->world; }

std::uint32_t PhysicsWorld::MaskOfLayers(std::uint32_t layerBits) const {
  std::uint32_t mask = 0;
  for (int l = 0; l < 32; ++l) {
    if ((layerBits >> l) & 1u) mask |= matrix_.MaskOf(l);
  }
  return mask;
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
  if (object == nullptr) return nullptr;
  if (object->getUserIndex() == kUserCollider) return static_cast<Collider*>(object->getUserPointer());
  if (object->getUserIndex() != kUserBody) return nullptr;
  const auto* b = static_cast<const RigidBody*>(object->getUserPointer());
  const auto& parts = b->shapeColliders_;
  if (b->compound_ == nullptr) return parts.size() == 1 ? parts[0] : nullptr;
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

// ---- membership -------------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(RigidBody& b) {
  if (b.physics_ == this) return;
  b.physics_ = this;
  b.owner_ = this;
  const Transform& t = b.GetTransform();
  if (b.body_ == nullptr) {
    btRigidBody::btRigidBodyConstructionInfo info(b.mass_, nullptr, &impl_->empty);
    b.body_ = new btRigidBody(info);
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex(kUserBody);
    b.body_->setCollisionFlags(b.body_->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    b.body_->setWorldTransform(ToBullet(t.Position(), t.Rotation()));
    b.body_->setInterpolationWorldTransform(b.body_->getWorldTransform());
    b.body_->setLinearVelocity(ToBullet(b.pendingVelocity_));
    b.body_->setAngularVelocity(ToBullet(b.pendingAngularVelocity_));
    b.ApplySettings();
  } else {
    b.PushPoseToBullet(true);
  }
  b.syncedVersion_ = t.Version();
  b.shapeDirty_ = true;
  InsertBySerial(bodies_, &b);
  writeOrderDirty_ = jointsDirty_ = dirty_ = true;
  // Colliders below that belonged to a parent's body, or were static, now belong to this one.
  for (Collider* c : b.Object().GetComponentsInChildren<Collider>()) {
    if (c->physics_ == this) c->placementDirty_ = true;
  }
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
  if (b.physics_ != this) return;
  DetachJoints(b);
  if (b.inBullet_) impl_->world.removeRigidBody(b.body_);
  b.inBullet_ = false;
  // Its colliders fall back to a parent's body, or turn static, at the next flush. Nothing may point at the
  // body in the meantime (the broadphase filter reads the owners).
  for (Collider* c : colliders_) {
    if (c->attachedBody_ != &b) continue;
    Detach(*c);
    c->placementDirty_ = true;
  }
  b.shapeColliders_.clear();
  b.body_->setCollisionShape(&impl_->empty);
  delete b.compound_;
  b.compound_ = nullptr;
  b.movePosition_.reset();
  b.moveRotation_.reset();
  b.moveVelocity_ = b.moveOwnVelocity_ = Vec3(0);
  b.shapeDirty_ = true;
  EraseItem(bodies_, &b);
  EraseItem(writeOrder_, &b);
  b.physics_ = nullptr;
  dirty_ = jointsDirty_ = true;
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.physics_ == this) return;
  c.physics_ = this;
  c.placementDirty_ = true;
  InsertBySerial(colliders_, &c);
  dirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (c.physics_ != this) return;
  RigidBody* owner = c.placement_ == Collider::Placement::BodyPart ? c.attachedBody_ : nullptr;
  Detach(c);
  ForgetPairsOf(c);
  EraseItem(colliders_, &c);
  c.physics_ = nullptr;
  c.placementDirty_ = false;
  // The body's compound still holds this collider's shape, which may die with it: rebuild now.
  if (owner != nullptr && owner->physics_ == this) RebuildBody(*owner);
}

void PhysicsWorld::Detach(Collider& c) {
  if (c.placement_ == Collider::Placement::BodyPart && c.attachedBody_ != nullptr) {
    EraseItem(c.attachedBody_->shapeColliders_, &c);
    c.attachedBody_->shapeDirty_ = true;
    dirty_ = true;
  } else if (c.placement_ == Collider::Placement::Alone && c.alone_ != nullptr) {
    impl_->world.removeCollisionObject(c.alone_);
  }
  c.placement_ = Collider::Placement::None;
  c.attachedBody_ = nullptr;
}

void PhysicsWorld::AddJoint(Joint& j) {
  if (j.physics_ == this) return;
  j.physics_ = this;
  InsertBySerial(joints_, &j);
  jointsDirty_ = dirty_ = true;
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  if (j.physics_ != this) return;
  DropConstraint(j);
  EraseItem(joints_, &j);
  j.physics_ = nullptr;
}

void PhysicsWorld::DetachJoints(RigidBody& b) {
  for (Joint* j : joints_) {
    if (j->constraint_ == nullptr || (j->constrainedA_ != &b && j->constrainedB_ != &b)) continue;
    DropConstraint(*j);
    jointsDirty_ = dirty_ = true;
  }
}

void PhysicsWorld::DropConstraint(Joint& j) {
  if (j.constraint_ != nullptr) {
    impl_->world.removeConstraint(j.constraint_);
    delete j.constraint_;
    j.constraint_ = nullptr;
  }
  j.constrainedA_ = j.constrainedB_ = nullptr;
}

void PhysicsWorld::MarkBodyDirty(RigidBody& b) {
  b.shapeDirty_ = true;
  dirty_ = true;
}

void PhysicsWorld::MarkColliderDirty(Collider& c) {
  c.placementDirty_ = true;
  dirty_ = true;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  matrix_.SetCollide(layerA, layerB, collide);
  filtersDirty_ = dirty_ = true;
}

// ---- flush: placements, shapes, joints --------------------------------------------------------------------

void PhysicsWorld::Flush() {
  // A joint whose bodies, anchor or axis changed since it took its frames takes them again from the poses now
  // (a joint added from code gets its fields after it was enabled).
  for (Joint* j : joints_) {
    if (!j->FramesStale()) continue;
    j->CaptureFrames();
    DropConstraint(*j);
    jointsDirty_ = dirty_ = true;
  }
  if (!dirty_) return;
  dirty_ = false;
  ++settles_;
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    if (colliders_[i]->placementDirty_) PlaceCollider(*colliders_[i]);
  }
  for (RigidBody* b : bodies_) {
    if (b->shapeDirty_) RebuildBody(*b);
  }
  if (filtersDirty_) RefreshFilters(true);
  if (writeOrderDirty_) {
    writeOrderDirty_ = false;
    for (RigidBody* b : bodies_) {
      b->depth_ = 0;
      for (const Transform* t = b->GetTransform().Parent(); t != nullptr; t = t->Parent()) ++b->depth_;
    }
    writeOrder_ = bodies_;
    // By depth, then Serial as in bodies_ (std::sort: a stable sort would allocate a buffer each time).
    std::sort(writeOrder_.begin(), writeOrder_.end(), [](const RigidBody* a, const RigidBody* b) {
      return a->depth_ != b->depth_ ? a->depth_ < b->depth_ : a->Serial() < b->Serial();
    });
  }
  if (jointsDirty_) RefreshJoints();
}

void PhysicsWorld::PlaceCollider(Collider& c) {
  c.placementDirty_ = false;
  Detach(c);
  ForgetPairsOf(c);  // a new kind of pair (trigger or solid, other body) begins afresh

  RigidBody* owner = nullptr;
  for (const Transform* t = &c.GetTransform(); t != nullptr && owner == nullptr; t = t->Parent()) {
    owner = BodyOn(t->Owner());
  }
  btCollisionShape* shape = c.Shape();
  if (shape == nullptr) return;  // the collider logged why
  if (owner != nullptr && !c.isTrigger_ && c.StaticOnly()) {
    LogWarning(c.TypeName(), " on ", c.Object().Path(), " is static only; it stays out of the body on ",
               owner->Object().Path());
    owner = nullptr;
  }
  c.attachedBody_ = owner;
  c.layer_ = c.Object().Layer();
  c.syncedVersion_ = c.GetTransform().Version();
  if (owner != nullptr && !c.isTrigger_) {
    c.placement_ = Collider::Placement::BodyPart;
    InsertBySerial(owner->shapeColliders_, &c);
    owner->shapeDirty_ = true;
    return;
  }
  c.placement_ = Collider::Placement::Alone;
  if (c.alone_ == nullptr) {
    c.alone_ = new btCollisionObject();
    c.alone_->setUserPointer(&c);
    c.alone_->setUserIndex(kUserCollider);
  }
  btCollisionObject& o = *c.alone_;
  o.setCollisionShape(shape);
  o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                      (c.isTrigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  o.setFriction(c.friction_);
  o.setRestitution(c.bounciness_);
  o.setWorldTransform(ColliderPose(c));
  o.setInterpolationWorldTransform(o.getWorldTransform());
  const std::uint32_t group = LayerMask::Of(c.layer_).bits;
  impl_->world.addCollisionObject(&o, static_cast<int>(group), static_cast<int>(MaskOfLayers(group)));
  // Triggers stay awake so they see sleeping visitors; solid static colliders sleep and keep their boxes.
  if (c.isTrigger_ || owner != nullptr) {
    o.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    o.forceActivationState(ISLAND_SLEEPING);
  }
}

void PhysicsWorld::RebuildBody(RigidBody& b) {
  b.shapeDirty_ = false;
  if (b.inBullet_) impl_->world.removeRigidBody(b.body_);
  b.inBullet_ = false;
  btRigidBody& body = *b.body_;
  btCompoundShape* old = b.compound_;
  b.compound_ = nullptr;
  const auto& parts = b.shapeColliders_;
  const Transform& bt = b.GetTransform();
  const Quat inv = glm::inverse(bt.Rotation());
  // A part's pose relative to the body's object, as it is now.
  auto relative = [&](Collider& p, Vec3& position, Quat& rotation) {
    if (&p.Object() == &b.Object()) {
      position = p.center_ * bt.LossyScale();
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
    shape = parts[0]->Shape();  // one shape needs no compound, wherever it sits
    relative(*parts[0], offsetPosition, offsetRotation);
  } else {
    b.compound_ = new btCompoundShape(false, static_cast<int>(parts.size()));
    for (Collider* p : parts) {
      Vec3 position;
      Quat rotation;
      relative(*p, position, rotation);
      b.compound_->addChildShape(ToBullet(position, rotation), p->Shape());
    }
    shape = b.compound_;
  }
  const bool hasOffset = offsetPosition != Vec3(0) || offsetRotation != IdentityQuat();
  if (hasOffset != b.hasOffset_ || offsetPosition != b.offsetPosition_ ||
      offsetRotation != b.offsetRotation_) {
    // The Bullet body moves to the new centre and keeps the object where it is, moving as it moved.
    const btTransform objectPose = b.ObjectPose(body.getWorldTransform());
    btTransform objectTarget = objectPose;
    if (b.isKinematic_ && b.motion_ != nullptr) {
      b.motion_->getWorldTransform(objectTarget);
      objectTarget = b.ObjectPose(objectTarget);
    }
    const btVector3 oldCentre = body.getWorldTransform().getOrigin();
    b.offsetPosition_ = offsetPosition;
    b.offsetRotation_ = offsetRotation;
    b.hasOffset_ = hasOffset;
    const btTransform pose = b.BodyPose(objectPose);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (b.isKinematic_ && b.motion_ != nullptr) b.motion_->setWorldTransform(b.BodyPose(objectTarget));
    body.setLinearVelocity(body.getLinearVelocity() +
                           body.getAngularVelocity().cross(pose.getOrigin() - oldCentre));
    DetachJoints(b);  // their frames are in the body's space, which moved
  }
  body.setCollisionShape(shape);
  delete old;
  body.setFriction(parts.empty() ? Collider::kDefaultFriction : parts[0]->friction_);
  body.setRestitution(parts.empty() ? 0.0f : parts[0]->bounciness_);
  b.ApplySettings();
  const std::uint32_t group = GroupOf(b);
  b.group_ = group;
  impl_->world.addRigidBody(&body, static_cast<int>(group), static_cast<int>(MaskOfLayers(group)));
  b.inBullet_ = true;
  if (!b.isKinematic_) body.activate(true);
  jointsDirty_ = true;
}

RigidBody* PhysicsWorld::BodyOn(const SceneObject& object) const {
  for (const auto& c : object.Components()) {
    auto* rb = dynamic_cast<RigidBody*>(c.get());
    if (rb != nullptr && rb->physics_ == this) return rb;
  }
  return nullptr;
}

std::uint32_t PhysicsWorld::GroupOf(const RigidBody& b) {
  // The layers of the colliders that make its shape; a body with none is on its own object's layer.
  std::uint32_t group = 0;
  for (const Collider* p : b.shapeColliders_) group |= LayerMask::Of(p->Object().Layer()).bits;
  return group != 0 ? group : LayerMask::Of(b.Object().Layer()).bits;
}

void PhysicsWorld::RefreshJoints() {
  jointsDirty_ = false;
  for (Joint* j : joints_) {
    RigidBody* a = BodyOn(j->Object());
    const bool toWorld = j->connectedBody.Id().IsNone();
    RigidBody* b = toWorld ? nullptr : j->connectedBody.Get();
    auto live = [&](const RigidBody* rb) {
      return rb != nullptr && rb->physics_ == this && rb->inBullet_ && !rb->isKinematic_;
    };
    const bool want = live(a) && (toWorld || live(b)) && a != b;
    if (j->constraint_ != nullptr && (!want || j->constrainedA_ != a || j->constrainedB_ != b))
      DropConstraint(*j);
    if (!want || j->constraint_ != nullptr) continue;
    const btTransform inA = a->InBodySpace(ToBullet(j->framePosA_, j->frameRotA_));
    const btTransform inB = b != nullptr ? b->InBodySpace(ToBullet(j->framePosB_, j->frameRotB_))
                                         : ToBullet(j->framePosB_, j->frameRotB_);
    j->constraint_ = j->MakeConstraint(*a->body_, b != nullptr ? b->body_ : nullptr, inA, inB);
    j->constrainedA_ = a;
    j->constrainedB_ = b;
    impl_->world.addConstraint(j->constraint_, true);  // jointed bones do not collide with each other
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
  for (Collider* c : colliders_) {
    if (c->placement_ != Collider::Placement::Alone) continue;
    const int layer = c->Object().Layer();
    if (!all && layer == c->layer_) continue;
    c->layer_ = layer;
    refresh(c->alone_, LayerMask::Of(layer).bits);
  }
  for (RigidBody* b : bodies_) {
    if (!b->inBullet_) continue;
    const std::uint32_t group = GroupOf(*b);
    if (!all && group == b->group_) continue;
    b->group_ = group;
    refresh(b->body_, group);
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
  for (RigidBody* b : bodies_) {
    const std::uint64_t v = b->GetTransform().Version();
    if (v == b->syncedVersion_) continue;
    b->PushPoseToBullet(!b->isKinematic_);  // game code moved a dynamic body: teleport
    b->syncedVersion_ = v;
  }
  for (Collider* c : colliders_) {
    if (c->placement_ != Collider::Placement::Alone) continue;
    const std::uint64_t v = c->GetTransform().Version();
    if (v == c->syncedVersion_) continue;
    const btBroadphaseProxy* proxy = c->alone_->getBroadphaseHandle();
    btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
    c->alone_->setWorldTransform(ColliderPose(*c));
    c->alone_->setInterpolationWorldTransform(c->alone_->getWorldTransform());
    impl_->world.updateSingleAabb(c->alone_);
    c->syncedVersion_ = v;
    if (c->isTrigger_) continue;
    // Bullet wakes nothing for a moved static object: bodies asleep on it, or under its new place, are woken
    // here, so that a body on a sinking tile falls with it and one whose support slid away drops.
    lo.setMin(proxy->m_aabbMin);
    hi.setMax(proxy->m_aabbMax);
    WakeBodiesIn(impl_->broadphase, lo, hi);
  }
}

void PhysicsWorld::ApplyMoves(float dt) {
  for (RigidBody* b : bodies_) {
    if (!b->movePosition_ && !b->moveRotation_) continue;
    btRigidBody& body = *b->body_;
    btTransform pose = body.getWorldTransform();
    if (b->isKinematic_ && b->motion_ != nullptr) b->motion_->getWorldTransform(pose);  // this step's target
    // Requests are for the object; the Bullet body follows at its offset.
    btTransform objectPose = b->ObjectPose(pose);
    if (b->moveRotation_) objectPose.setRotation(ToBullet(*b->moveRotation_));
    if (b->isKinematic_) {
      if (b->movePosition_) objectPose.setOrigin(ToBullet(*b->movePosition_));
      if (b->motion_ != nullptr) b->motion_->setWorldTransform(b->BodyPose(objectPose));
    } else {
      if (b->moveRotation_) {
        pose = b->BodyPose(objectPose);
        body.setWorldTransform(pose);  // turning is set, not integrated: it works with frozen rotation too
        body.setInterpolationWorldTransform(pose);
      }
      if (b->movePosition_) {
        // Carried to the target during this step on top of its own motion; WriteBack takes the carry away
        // again.
        const Vec3 v = FromBullet(body.getLinearVelocity());
        b->moveVelocity_ = (*b->movePosition_ - FromBullet(objectPose.getOrigin())) / dt;
        b->moveOwnVelocity_ = AcrossGravity(v, UpOf(body));
        body.setLinearVelocity(ToBullet(v + b->moveVelocity_));
      }
      body.activate(true);
    }
    b->moved_ = true;
    b->movePosition_.reset();
    b->moveRotation_.reset();
  }
}

void PhysicsWorld::WriteBack() {
  for (RigidBody* b : writeOrder_) {
    if (!b->inBullet_) continue;
    btRigidBody& body = *b->body_;
    if (b->isKinematic_ ? !b->moved_ : !body.isActive() && !b->moved_) continue;
    const btTransform t = b->ObjectPose(body.getWorldTransform());
    b->GetTransform().SetPositionAndRotation(FromBullet(t.getOrigin()), FromBullet(t.getRotation()));
    b->syncedVersion_ = b->GetTransform().Version();
    b->moved_ = false;
    if (b->moveVelocity_ != Vec3(0)) RemoveCarry(*b);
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
    const auto* b = static_cast<const RigidBody*>(o->getUserPointer());
    if (b->moveVelocity_ == Vec3(0)) continue;
    const Vec3 up = UpOf(*static_cast<const btRigidBody*>(o));
    if (std::abs(glm::dot(FromBullet(point.m_normalWorldOnB), up)) < kGroundNormal)
      point.m_combinedFriction = 0;
  }
  return true;
}

void PhysicsWorld::RemoveCarry(RigidBody& b) {
  // A body moved by requests walks. Across gravity it keeps only what is left of the velocity it had of its
  // own (an impulse): whatever the contacts of the step did across gravity (friction, a wall, a shove) is
  // spent on that first and never adds to it, so nothing builds up from one step to the next and a walker
  // knocked along the floor slides to a stop as a free body would. Along gravity it keeps falling (or
  // rising), less whatever part of the move's own climb or drop survived the step.
  btRigidBody& body = *b.body_;
  const Vec3 up = UpOf(body);
  const Vec3 v = FromBullet(body.getLinearVelocity());
  const Vec3 own = b.moveOwnVelocity_;
  const float ownSpeed = glm::length(own);
  float spent = glm::length(AcrossGravity(v - b.moveVelocity_, up) - own);
  // A walk that cancels the slide leaves nothing to rub: the floor still takes what it would from a free
  // body.
  if (ownSpeed > spent) spent = std::max(spent, FrictionImpulse(body) * body.getInvMass());
  const Vec3 kept = ownSpeed > spent ? own * ((ownSpeed - spent) / ownSpeed) : Vec3(0);
  const float carry = glm::dot(b.moveVelocity_, up);
  float along = glm::dot(v, up);
  along -= carry > 0 ? std::clamp(along, 0.0f, carry) : std::clamp(along, carry, 0.0f);
  body.setLinearVelocity(ToBullet(kept + up * along));
  b.moveVelocity_ = Vec3(0);
  b.moveOwnVelocity_ = Vec3(0);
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

    const bool trigger = c0->isTrigger_ || c1->isTrigger_;
    const RigidBody* b0 = c0->attachedBody_;
    const RigidBody* b1 = c1->attachedBody_;
    const bool eligible =
        trigger ? (b0 != nullptr || b1 != nullptr)
                : ((b0 != nullptr && !b0->isKinematic_) || (b1 != nullptr && !b1->isKinematic_));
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
      if (RigidBody* body = self->attachedBody_; body != nullptr && &body->Object() != &self->Object()) {
        collect(body->Object());
      }
      if (receivers.empty()) continue;
      RigidBody* otherBody = other->attachedBody_;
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
  for (RigidBody* b : bodies_) {
    if (b->useGravity_) b->body_->setGravity(ToBullet(gravity));
    if (!b->isKinematic_) b->body_->activate(true);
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

}  // namespace engine
