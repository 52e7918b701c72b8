/*
 * Builds a Bullet cone-twist constraint between two bodies, or between one body and the world.
 */
#include "engine/physics/cone_twist_joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/type_registry.h"

namespace engine {

btTypedConstraint* ConeTwistJoint::MakeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& inA,
                                                  const btTransform& inB) {
  // With no second body the one-body constructor is used and inB is not read.
  auto* cone = b != nullptr ? new btConeTwistConstraint(a, *b, inA, inB) : new btConeTwistConstraint(a, inA);
  // Bullet takes radians: 45 degrees becomes about 0.785.
  cone->setLimit(swingLimit1 * kDeg2Rad, swingLimit2 * kDeg2Rad, twistLimit * kDeg2Rad);
  return cone;
}

void ConeTwistJoint::Register(TypeRegistry& r) {
  r.Register<ConeTwistJoint>("ConeTwistJoint")
      .Base<Joint>()
      .Field("swingLimit1", &ConeTwistJoint::swingLimit1)
      .Field("swingLimit2", &ConeTwistJoint::swingLimit2)
      .Field("twistLimit", &ConeTwistJoint::twistLimit);
}

}  // namespace engine
