/*
 * Ties a joint component to its state in the physics world: enabling adds the joint, disabling
 * removes it and destruction releases its state.
 */
#include "engine/physics/joint.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

Joint::~Joint() {
  if (physics_ != nullptr) physics_->ReleaseJoint(*this);
}

void Joint::OnEnable() {
  // Only the first enable asks for a slot; OnDisable leaves physics_ and slot_ set, so later
  // enables reuse them.
  if (physics_ == nullptr) {
    PhysicsWorld& world = GetWorld().System<PhysicsWorld>();
    slot_ = world.NewJoint(*this);
    physics_ = &world;
  }
  physics_->AddJoint(*this);
}

void Joint::OnDisable() {
  if (physics_ != nullptr) physics_->RemoveJoint(*this);
}

bool Joint::Active() const { return physics_ != nullptr && physics_->JointActive(*this); }

void Joint::Register(TypeRegistry& r) {
  r.Register<Joint>("Joint")
      .Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("axis", &Joint::axis);
}

}  // namespace engine
