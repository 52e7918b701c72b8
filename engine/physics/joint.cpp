#include "engine/physics/joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {
namespace {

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

}  // namespace

Joint::~Joint() {
  if (physics_ != nullptr) physics_->RemoveJoint(*this);
}

void Joint::OnEnable() {
  if (!framesCaptured_) CaptureFrames();
  GetWorld().System<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisable() {
  if (physics_ != nullptr) physics_->RemoveJoint(*this);
}

void Joint::CaptureFrames() {
  // The joint frame in world space: at the anchor, its frame axis turned onto `axis`.
  const Transform& t = GetTransform();
  const Vec3 worldAnchor = t.TransformPoint(anchor);
  const Vec3 worldAxis = SafeNormalize(t.TransformDirection(axis));
  Quat align = IdentityQuat();
  if (glm::length(worldAxis) > 0) align = RotationBetween(FrameAxis(), worldAxis);
  auto inFrameOf = [&](const Transform& body, Vec3& pos, Quat& rot) {
    const Quat inv = glm::inverse(body.Rotation());
    pos = inv * (worldAnchor - body.Position());
    rot = glm::normalize(inv * align);
  };
  inFrameOf(t, framePosA_, frameRotA_);
  if (RigidBody* other = connectedBody.Get()) {
    inFrameOf(other->GetTransform(), framePosB_, frameRotB_);
  } else {
    framePosB_ = worldAnchor;
    frameRotB_ = align;
  }
  framesCaptured_ = true;
  framesConnected_ = connectedBody.Id();
  framesAnchor_ = anchor;
  framesAxis_ = axis;
}

void Joint::Register(TypeRegistry& r) {
  r.Register<Joint>("Joint")
      .Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("axis", &Joint::axis);
}

}  // namespace engine
