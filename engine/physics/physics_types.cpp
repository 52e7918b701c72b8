#include "engine/physics/physics_types.h"

#include "engine/core/type_registry.h"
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

  r.Register<Collider>("Collider")
      .Field("center", &Collider::center_)
      .Field("isTrigger", &Collider::isTrigger_)
      .Field("friction", &Collider::friction_)
      .Field("bounciness", &Collider::bounciness_);
  r.Register<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size_);
  r.Register<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius_);
  r.Register<CapsuleCollider>("CapsuleCollider")
      .Base<Collider>()
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_);
  r.Register<ConvexCollider>("ConvexCollider")
      .Base<Collider>()
      .Field("preset", &ConvexCollider::preset_)
      .Field("points", &ConvexCollider::points_)
      .Field("radius", &ConvexCollider::radius_)
      .Field("height", &ConvexCollider::height_);
  r.Register<MeshCollider>("MeshCollider")
      .Base<Collider>()
      .Field("vertices", &MeshCollider::vertices_)
      .Field("triangles", &MeshCollider::triangles_);

  r.Register<Joint>("Joint")
      .Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("axis", &Joint::axis);
  r.Register<HingeJoint>("HingeJoint")
      .Base<Joint>()
      .Field("lowerLimit", &HingeJoint::lowerLimit)
      .Field("upperLimit", &HingeJoint::upperLimit);
  r.Register<ConeTwistJoint>("ConeTwistJoint")
      .Base<Joint>()
      .Field("swingLimit1", &ConeTwistJoint::swingLimit1)
      .Field("swingLimit2", &ConeTwistJoint::swingLimit2)
      .Field("twistLimit", &ConeTwistJoint::twistLimit);
}

}  // namespace engine
