#include "engine/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// A kinematic body's pose target: Bullet reads it at the start of the step and derives the body's velocity.
struct KinematicTarget final : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = pose; }
  void setWorldTransform(const btTransform& t) override { pose = t; }
};

// Bullet scales velocity by (1 - d)^dt each step; choose d so one 0.02 s step scales it by 1 / (1 + drag *
// dt).
float DampingOf(float drag) {
  if (!(drag > 0)) return 0;
  const float dt = static_cast<float>(World::kFixedDeltaTime);
  const float perStep = 1.0f / (1.0f + drag * dt);
  return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

bool Finite(const Vec3& v, const RigidBody& b, const char* what) {
  if (IsFinite(v)) return true;
  LogError("RigidBody on ", b.Object().Path(), ": ", what, " is not a finite number; ignored");
  return false;
}

}  // namespace

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
  if (physics_ != nullptr) physics_->RemoveBody(*this);
  delete body_;
  delete motion_;
  delete compound_;
}

void RigidBody::OnEnable() { GetWorld().System<PhysicsWorld>().AddBody(*this); }

void RigidBody::OnDisable() {
  if (physics_ != nullptr) physics_->RemoveBody(*this);
}

// ---- settings ---------------------------------------------------------------------------------------------

void RigidBody::SetMass(float kg) {
  if (!std::isfinite(kg) || kg <= 0) {
    LogError("RigidBody on ", Object().Path(), ": mass must be positive, got ", kg);
    return;
  }
  mass_ = kg;
  if (body_ != nullptr) ApplySettings();
}

void RigidBody::SetUseGravity(bool on) {
  useGravity_ = on;
  if (body_ != nullptr) ApplySettings();
}

void RigidBody::SetKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (body_ != nullptr) SwitchKind();
}

void RigidBody::SetFreezeRotation(bool x, bool y, bool z) {
  freezeRotationX_ = x;
  freezeRotationY_ = y;
  freezeRotationZ_ = z;
  if (body_ != nullptr) ApplySettings();
}

void RigidBody::SetDrag(float perSecond) {
  drag_ = std::isfinite(perSecond) ? std::max(0.0f, perSecond) : 0.0f;
  if (body_ != nullptr) ApplySettings();
}

void RigidBody::SetAngularDrag(float perSecond) {
  angularDrag_ = std::isfinite(perSecond) ? std::max(0.0f, perSecond) : 0.0f;
  if (body_ != nullptr) ApplySettings();
}

void RigidBody::SetContinuousCollision(bool on) {
  continuousCollision_ = on;
  if (body_ != nullptr) ApplySettings();
}

void RigidBody::ApplySettings() {
  btRigidBody& b = *body_;
  int flags =
      b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.setCollisionFlags(flags);

  if (isKinematic_) {
    // Mass 0 while kinematic, or Bullet solves it as a finite mass that pushes half as hard.
    b.setMassProps(0, btVector3(0, 0, 0));
    if (motion_ == nullptr) motion_ = new KinematicTarget();
    static_cast<KinematicTarget*>(motion_)->pose = b.getWorldTransform();
    b.setMotionState(motion_);
  } else {
    btVector3 inertia(0, 0, 0);
    if (b.getCollisionShape() != nullptr) b.getCollisionShape()->calculateLocalInertia(mass_, inertia);
    // An empty shape has no extent: give it the inertia of a small ball rather than none.
    if (!(inertia.x() > 0) || !(inertia.y() > 0) || !(inertia.z() > 0))
      inertia.setValue(0.1f * mass_, 0.1f * mass_, 0.1f * mass_);
    b.setMassProps(mass_, inertia);
    b.setMotionState(nullptr);  // dynamic poses are read from the body itself
  }
  b.updateInertiaTensor();

  const PhysicsWorld* world = physics_ != nullptr ? physics_ : owner_;
  const Vec3 g = world != nullptr ? world->Gravity() : Vec3(0, PhysicsWorld::kDefaultGravity, 0);
  if (useGravity_) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(ToBullet(g));
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  b.setDamping(DampingOf(drag_), DampingOf(angularDrag_));
  b.setAngularFactor(btVector3(freezeRotationX_ ? 0 : 1, freezeRotationY_ ? 0 : 1, freezeRotationZ_ ? 0 : 1));

  if (continuousCollision_ && b.getCollisionShape() != nullptr) {
    btVector3 lo, hi;
    b.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    const float r = std::max(1e-3f, std::min({half.x(), half.y(), half.z()}));
    b.setCcdMotionThreshold(r);
    b.setCcdSweptSphereRadius(0.8f * r);
  } else {
    b.setCcdMotionThreshold(0);
    b.setCcdSweptSphereRadius(0);
  }

  if (isKinematic_) {
    b.forceActivationState(DISABLE_DEACTIVATION);  // else it sleeps and never follows its target
  } else {
    b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
  }
}

void RigidBody::SwitchKind() {
  // Bullet integrates a body only if it was added as dynamic: take it out, change it, put it back.
  PhysicsWorld* world = physics_;
  if (world != nullptr) world->DetachJoints(*this);
  const bool wasIn = inBullet_;
  if (wasIn) world->Bullet().removeRigidBody(body_);
  if (isKinematic_) {
    // Hold the current pose, or the first step turns the gap to the scene pose into a huge velocity.
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
  }
  const btVector3 v = body_->getLinearVelocity(), w = body_->getAngularVelocity();
  ApplySettings();
  body_->setLinearVelocity(v);
  body_->setAngularVelocity(w);
  if (wasIn) {
    world->Bullet().addRigidBody(body_, static_cast<int>(group_),
                                 static_cast<int>(world->MaskOfLayers(group_)));
    if (!isKinematic_) body_->activate(true);
  }
  if (world != nullptr) world->MarkJointsDirty();
}

// ---- state ------------------------------------------------------------------------------------------------

Vec3 RigidBody::Velocity() const {
  return body_ != nullptr ? FromBullet(body_->getLinearVelocity()) : pendingVelocity_;
}

void RigidBody::SetVelocity(const Vec3& v) {
  if (!Finite(v, *this, "velocity")) return;
  if (body_ == nullptr) {
    pendingVelocity_ = v;
    return;
  }
  body_->activate(true);  // a sleeping body drops velocity changes otherwise
  body_->setLinearVelocity(ToBullet(v));
}

Vec3 RigidBody::AngularVelocity() const {
  return body_ != nullptr ? FromBullet(body_->getAngularVelocity()) : pendingAngularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
  if (!Finite(w, *this, "angular velocity")) return;
  if (body_ == nullptr) {
    pendingAngularVelocity_ = w;
    return;
  }
  body_->activate(true);
  body_->setAngularVelocity(ToBullet(w));
}

void RigidBody::AddImpulse(const Vec3& impulse) {
  if (!Finite(impulse, *this, "impulse") || isKinematic_) return;
  if (body_ == nullptr) {
    pendingVelocity_ += impulse / mass_;
    return;
  }
  body_->activate(true);
  body_->applyCentralImpulse(ToBullet(impulse));
}

void RigidBody::AddForce(const Vec3& force) {
  if (!Finite(force, *this, "force") || isKinematic_ || body_ == nullptr) return;
  body_->activate(true);
  body_->applyCentralForce(ToBullet(force));
}

bool RigidBody::PoseInBullet() const {
  // A transform that game code has moved since the last step is the body's pose now; Bullet hears of it only
  // at the next step, and a move request made from its stale pose would fling the body back.
  return body_ != nullptr && physics_ != nullptr && GetTransform().Version() == syncedVersion_;
}

Vec3 RigidBody::Position() const {
  return PoseInBullet() ? FromBullet(ObjectPose(body_->getWorldTransform()).getOrigin())
                        : GetTransform().Position();
}

Quat RigidBody::Rotation() const {
  return PoseInBullet() ? FromBullet(ObjectPose(body_->getWorldTransform()).getRotation())
                        : GetTransform().Rotation();
}

btTransform RigidBody::BodyPose(const btTransform& objectPose) const {
  return hasOffset_ ? objectPose * ToBullet(offsetPosition_, offsetRotation_) : objectPose;
}

btTransform RigidBody::ObjectPose(const btTransform& bodyPose) const {
  return hasOffset_ ? bodyPose * ToBullet(offsetPosition_, offsetRotation_).inverse() : bodyPose;
}

btTransform RigidBody::InBodySpace(const btTransform& inObject) const {
  return hasOffset_ ? ToBullet(offsetPosition_, offsetRotation_).inverse() * inObject : inObject;
}

void RigidBody::SetPosition(const Vec3& position) {
  if (!Finite(position, *this, "position")) return;
  GetTransform().SetPosition(position);
  if (body_ != nullptr && physics_ != nullptr) {
    PushPoseToBullet(true);
    syncedVersion_ = GetTransform().Version();
  }
}

void RigidBody::SetRotation(const Quat& rotation) {
  if (!IsFinite(rotation)) {
    LogError("RigidBody on ", Object().Path(), ": rotation is not a finite number; ignored");
    return;
  }
  GetTransform().SetRotation(rotation);
  if (body_ != nullptr && physics_ != nullptr) {
    PushPoseToBullet(true);
    syncedVersion_ = GetTransform().Version();
  }
}

void RigidBody::PushPoseToBullet(bool teleport) {
  const Transform& t = GetTransform();
  const btTransform pose = BodyPose(ToBullet(t.Position(), t.Rotation()));
  if (isKinematic_ && motion_ != nullptr) static_cast<KinematicTarget*>(motion_)->pose = pose;
  if (isKinematic_ && !teleport) return;  // Bullet moves it there during the step, with a velocity
  body_->setWorldTransform(pose);
  body_->setInterpolationWorldTransform(pose);
  if (!isKinematic_) body_->activate(true);
  if (inBullet_ && physics_ != nullptr) physics_->Bullet().updateSingleAabb(body_);
}

void RigidBody::MovePosition(const Vec3& position) {
  if (Finite(position, *this, "move target")) movePosition_ = position;
}

void RigidBody::MoveRotation(const Quat& rotation) {
  if (IsFinite(rotation)) {
    moveRotation_ = glm::normalize(rotation);
  } else {
    LogError("RigidBody on ", Object().Path(), ": move rotation is not a finite number; ignored");
  }
}

void RigidBody::IgnoreCollisionsWith(SceneObject* object) {
  if (ignored_.Get() == object) return;
  ignored_ = object;
  // Pairs are filtered when they form: a fresh proxy forms them again.
  if (inBullet_ && physics_ != nullptr) physics_->Bullet().refreshBroadphaseProxy(body_);
}

bool RigidBody::IsSleeping() const {
  return body_ != nullptr && body_->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::WakeUp() {
  if (body_ != nullptr && !isKinematic_) body_->activate(true);
}

void RigidBody::Register(TypeRegistry& r) {
  r.Register<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass_)
      .Field("useGravity", &RigidBody::useGravity_)
      .Field("isKinematic", &RigidBody::isKinematic_)
      .Field("freezeRotationX", &RigidBody::freezeRotationX_)
      .Field("freezeRotationY", &RigidBody::freezeRotationY_)
      .Field("freezeRotationZ", &RigidBody::freezeRotationZ_)
      .Field("drag", &RigidBody::drag_)
      .Field("angularDrag", &RigidBody::angularDrag_)
      .Field("continuousCollision", &RigidBody::continuousCollision_);
}

}  // namespace engine
