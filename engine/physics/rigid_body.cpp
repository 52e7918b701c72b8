/*
 * Keeps a body's settings in plain fields and forwards whatever needs Bullet to the PhysicsWorld,
 * which holds the body's record. That record is made lazily: enabling the body, setting a
 * velocity, adding an impulse or asking for a move creates it through Physics(), while the other
 * setters store their value and tell the world only if a record exists. Without one, the getters
 * answer zero velocity, the transform's pose or an empty list. Vectors and rotations from callers
 * are checked for finite values before they reach the transform or Bullet.
 */
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

bool Finite(const Vec3& v, const RigidBody& b, const char* what) {
  if (IsFinite(v)) return true;
  LogError("RigidBody on ", b.Object().Path(), ": ", what, " is not a finite number; ignored");
  return false;
}

}  // namespace

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
  if (physics_ != nullptr) physics_->ReleaseBody(*this);
}

// `slot_` is filled before `physics_`, so a non-null `physics_` always means a valid slot; the
// other methods test only the pointer.
PhysicsWorld& RigidBody::Physics() {
  if (physics_ == nullptr) {
    PhysicsWorld& world = GetWorld().System<PhysicsWorld>();
    slot_ = world.NewBody(*this);
    physics_ = &world;
  }
  return *physics_;
}

void RigidBody::OnEnable() { Physics().AddBody(*this); }

// Tests the pointer instead of calling Physics(), which would create a record just to remove it.
void RigidBody::OnDisable() {
  if (physics_ != nullptr) physics_->RemoveBody(*this);
}

bool RigidBody::InWorld() const { return physics_ != nullptr && physics_->BodyInWorld(*this); }

const std::vector<Collider*>& RigidBody::ShapeColliders() const {
  // Static, because the method returns a reference that must outlive the call.
  static const std::vector<Collider*> none;
  return physics_ != nullptr ? physics_->BodyShapeColliders(*this) : none;
}

// ---- settings ---------------------------------------------------------------------------------------------

void RigidBody::SetMass(float kg) {
  // The finite test is needed as well: NaN <= 0 is false, so NaN would pass the second test alone.
  // Bullet treats a mass of zero as a static body.
  if (!std::isfinite(kg) || kg <= 0) {
    LogError("RigidBody on ", Object().Path(), ": mass must be positive, got ", kg);
    return;
  }
  mass_ = kg;
  if (physics_ != nullptr) physics_->BodySettingsChanged(*this);
}

void RigidBody::SetUseGravity(bool on) {
  useGravity_ = on;
  if (physics_ != nullptr) physics_->BodySettingsChanged(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
  // Setting the same kind again must not take the body out of Bullet and back.
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (physics_ != nullptr) physics_->BodyKindChanged(*this);
}

void RigidBody::SetFreezeRotation(bool x, bool y, bool z) {
  freezeRotationX_ = x;
  freezeRotationY_ = y;
  freezeRotationZ_ = z;
  if (physics_ != nullptr) physics_->BodySettingsChanged(*this);
}

void RigidBody::SetDrag(float perSecond) {
  // Bad input is corrected silently, not refused as in SetMass: -2 becomes 0, and so do NaN and
  // infinity.
  drag_ = std::isfinite(perSecond) ? std::max(0.0f, perSecond) : 0.0f;
  if (physics_ != nullptr) physics_->BodySettingsChanged(*this);
}

void RigidBody::SetAngularDrag(float perSecond) {
  angularDrag_ = std::isfinite(perSecond) ? std::max(0.0f, perSecond) : 0.0f;
  if (physics_ != nullptr) physics_->BodySettingsChanged(*this);
}

void RigidBody::SetContinuousCollision(bool on) {
  continuousCollision_ = on;
  if (physics_ != nullptr) physics_->BodySettingsChanged(*this);
}

// ---- state ------------------------------------------------------------------------------------------------

Vec3 RigidBody::Velocity() const { return physics_ != nullptr ? physics_->BodyVelocity(*this) : Vec3(0); }

void RigidBody::SetVelocity(const Vec3& v) {
  if (Finite(v, *this, "velocity")) Physics().SetBodyVelocity(*this, v);
}

Vec3 RigidBody::AngularVelocity() const {
  return physics_ != nullptr ? physics_->BodyAngularVelocity(*this) : Vec3(0);
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
  if (Finite(w, *this, "angular velocity")) Physics().SetBodyAngularVelocity(*this, w);
}

void RigidBody::AddImpulse(const Vec3& impulse) {
  if (!Finite(impulse, *this, "impulse") || isKinematic_) return;
  Physics().AddBodyImpulse(*this, impulse);
}

void RigidBody::AddForce(const Vec3& force) {
  // Unlike an impulse, a force on a body that has no record yet is dropped rather than creating
  // one.
  if (!Finite(force, *this, "force") || isKinematic_ || physics_ == nullptr) return;
  physics_->AddBodyForce(*this, force);
}

Vec3 RigidBody::Position() const {
  Vec3 p;
  // BodyPose returns false once game code has moved the transform since the last step; the
  // transform then holds the newer pose.
  if (physics_ != nullptr && physics_->BodyPose(*this, &p, nullptr)) return p;
  return GetTransform().Position();
}

Quat RigidBody::Rotation() const {
  Quat q;
  if (physics_ != nullptr && physics_->BodyPose(*this, nullptr, &q)) return q;
  return GetTransform().Rotation();
}

void RigidBody::SetPosition(const Vec3& position) {
  if (!Finite(position, *this, "position")) return;
  // The transform goes first: TeleportBody is handed no pose, only the body.
  GetTransform().SetPosition(position);
  if (physics_ != nullptr) physics_->TeleportBody(*this);
}

void RigidBody::SetRotation(const Quat& rotation) {
  if (!IsFinite(rotation)) {
    LogError("RigidBody on ", Object().Path(), ": rotation is not a finite number; ignored");
    return;
  }
  GetTransform().SetRotation(rotation);
  if (physics_ != nullptr) physics_->TeleportBody(*this);
}

void RigidBody::MovePosition(const Vec3& position) {
  if (Finite(position, *this, "move target")) Physics().MoveBody(*this, position);
}

void RigidBody::MoveRotation(const Quat& rotation) {
  if (IsFinite(rotation)) {
    // Normalized because callers may pass a scaled quaternion: (2, 0, 0, 0) turns into (1, 0, 0,
    // 0).
    Physics().TurnBody(*this, glm::normalize(rotation));
  } else {
    LogError("RigidBody on ", Object().Path(), ": move rotation is not a finite number; ignored");
  }
}

void RigidBody::IgnoreCollisionsWith(SceneObject* object) {
  if (ignored_.Get() == object) return;
  ignored_ = object;
  if (physics_ != nullptr) physics_->BodyFilterChanged(*this);
}

bool RigidBody::IsSleeping() const { return physics_ != nullptr && physics_->BodySleeping(*this); }

void RigidBody::WakeUp() {
  if (physics_ != nullptr && !isKinematic_) physics_->WakeBody(*this);
}

// Binds the fields by member pointer, so values written this way do not pass through the setters
// above. The ignored object is not among them and is set only at run time.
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
