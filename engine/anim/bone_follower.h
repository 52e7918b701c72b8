#pragma once
// Keeps an object on a bone: after each frame's updates (animation posed, ragdoll bodies stepped) it takes
// the bone's world pose times its own offset. Characters built from primitives use it for their skins, which
// live under the character's root (so a skin is shown or hidden as one object) while the skeleton moves the
// pieces.
//
//   {"type": "BoneFollower", "bone": "/hip/spine", "offset": [0, 0.25, 0]}

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class TypeRegistry;

class BoneFollower final : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "BoneFollower";

  Ref<SceneObject> bone;   ///< the bone followed; unset or gone leaves the object where it is
  Vec3 offset{0};          ///< m, in the bone's space
  Vec3 rotationOffset{0};  ///< degrees, in the bone's space

  void OnEnable() override { Follow(); }
  void OnAfterFrame() override { Follow(); }
  /// Places the object on the bone now.
  void Follow();

 private:
  // What the last placement was made from: while the bone, this object (and so its parents) and the offsets
  // stay as they were, the pose it wrote still holds.
  const SceneObject* placedOn_ = nullptr;
  std::uint64_t boneVersion_ = 0;
  std::uint64_t ownVersion_ = 0;
  Vec3 placedOffset_{0};
  Vec3 placedRotationOffset_{0};
  Quat offsetRotation_{1, 0, 0, 0};  ///< rotationOffset as a rotation, made when it changes
};

}  // namespace engine
