#pragma once

#include "engine/physics/joint.h"

namespace engine {

class TypeRegistry;

/// Hips, shoulders, neck: swing inside a cone around `axis`, twist about it.
class ConeTwistJoint final : public Joint {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "ConeTwistJoint";
  float swingLimit1 = 45;  ///< degrees
  float swingLimit2 = 45;  ///< degrees
  float twistLimit = 20;   ///< degrees

 protected:
  btTypedConstraint* MakeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& inA,
                                    const btTransform& inB) override;
  Vec3 FrameAxis() const override { return {1, 0, 0}; }
};

}  // namespace engine
