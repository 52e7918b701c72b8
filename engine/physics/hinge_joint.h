#pragma once

#include "engine/physics/joint.h"

namespace engine {

class TypeRegistry;

/// Knees, elbows, pelvis-spine: one rotation axis with limits.
class HingeJoint final : public Joint {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "HingeJoint";
  float lowerLimit = -45;  ///< degrees about `axis`
  float upperLimit = 45;   ///< degrees

 protected:
  btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& inA,
                                    const btTransform& inB) override;
  Vec3 FrameAxis() const override { return {0, 0, 1}; }
};

}  // namespace engine
