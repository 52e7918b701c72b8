/*
 * Builds a Bullet hinge between two bodies, or between one body and the world.
 */
#include "engine/physics/hinge_joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/type_registry.h"

namespace engine {

btTypedConstraint* HingeJoint::MakeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& inA,
                                              const btTransform& inB) {
  // inB matters only when there is a second body.
  auto* hinge = b != nullptr ? new btHingeConstraint(a, *b, inA, inB) : new btHingeConstraint(a, inA);
  // The limits are read here, as the constraint is made, and turned into radians.
  hinge->setLimit(lowerLimit * kDeg2Rad, upperLimit * kDeg2Rad);
  return hinge;
}

void HingeJoint::Register(TypeRegistry& r) {
  r.Register<HingeJoint>("HingeJoint")
      .Base<Joint>()
      .Field("lowerLimit", &HingeJoint::lowerLimit)
      .Field("upperLimit", &HingeJoint::upperLimit);
}

}  // namespace engine
