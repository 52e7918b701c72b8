#include "engine/physics/physics_types.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/cone_twist_joint.h"
#include "engine/physics/convex_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

// Content sets the fields before the components come alive; changes at run time go through the setters.
void RegisterPhysicsTypes(TypeRegistry& r) {
  RigidBody::Register(r);
  Collider::Register(r);
  BoxCollider::Register(r);
  SphereCollider::Register(r);
  CapsuleCollider::Register(r);
  ConvexCollider::Register(r);
  MeshCollider::Register(r);
  Joint::Register(r);
  HingeJoint::Register(r);
  ConeTwistJoint::Register(r);
}

}  // namespace engine
