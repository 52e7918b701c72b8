/*
 * Copies a bone's world pose, with offsets applied, onto the component's own object, and skips the
 * work while nothing it depends on has changed.
 */
#include "engine/anim/bone_follower.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine {

void BoneFollower::Follow() {
  SceneObject* target = bone.Get();
  if (target == nullptr) return;
  const Transform& b = target->GetTransform();
  Transform& own = GetTransform();
  if (target == placedOn_ && b.Version() == boneVersion_ && own.Version() == ownVersion_ &&
      offset == placedOffset_ && rotationOffset == placedRotationOffset_) {
    return;
  }
  // Both values start at zero, matching the identity quaternion, so an unrotated follower never
  // converts angles.
  if (rotationOffset != placedRotationOffset_) {
    offsetRotation_ = EulerToQuat(rotationOffset);
    placedRotationOffset_ = rotationOffset;
  }
  own.SetPositionAndRotation(b.TransformPoint(offset), b.Rotation() * offsetRotation_);
  placedOn_ = target;
  // Read after the write, so that the placement itself does not count as a change next time.
  boneVersion_ = b.Version();
  ownVersion_ = own.Version();
  placedOffset_ = offset;
}

void BoneFollower::Register(TypeRegistry& registry) {
  registry.Register<BoneFollower>(BoneFollower::kTypeName)
      .Field("bone", &BoneFollower::bone)
      .Field("offset", &BoneFollower::offset)
      .Field("rotationOffset", &BoneFollower::rotationOffset);
}

}  // namespace engine
