#include "engine/anim/bone_follower.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine {

void BoneFollower::Follow() {
  SceneObject* target = bone.Get();
  if (target == nullptr) return;
  const Transform& b = target->GetTransform();
  GetTransform().SetPositionAndRotation(b.TransformPoint(offset), b.Rotation() * EulerToQuat(rotationOffset));
}

void RegisterBoneFollower(TypeRegistry& registry) {
  registry.Register<BoneFollower>(BoneFollower::kTypeName)
      .Field("bone", &BoneFollower::bone)
      .Field("offset", &BoneFollower::offset)
      .Field("rotationOffset", &BoneFollower::rotationOffset);
}

}  // namespace engine
