#include "game/combat/ragdol_maintainer.h"

#include "engine/anim/animator.h"
#include "engine/core/type_registry.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigid_body.h"

namespace game {

void RagdolMaintainer::OnCreate() {
  GetComponents();
  TurnOffRagdoll();
  mainCollider->SetTrigger(false);
}

void RagdolMaintainer::GetComponents() {
  anim = GetComponent<engine::Animator>();
  mainCollider = GetComponent<engine::CapsuleCollider>();
  limbsBody.clear();
  for (engine::RigidBody* body : GetComponentsInChildren<engine::RigidBody>()) limbsBody.emplace_back(body);
  limbsCollider.clear();
  for (engine::Collider* collider : GetComponentsInChildren<engine::Collider>())
    limbsCollider.emplace_back(collider);
  rb = GetComponent<engine::RigidBody>();
}

// The arrays include the root's own body and capsule, so the explicit settings of those come last and win.
void RagdolMaintainer::TurnOnRagdoll() {
  for (const auto& body : limbsBody) body->SetKinematic(false);
  for (const auto& collider : limbsCollider) collider->SetEnabled(true);
  rb->SetKinematic(true);
  mainCollider->SetTrigger(true);
  anim->SetEnabled(false);
}

void RagdolMaintainer::TurnOffRagdoll() {
  anim->SetEnabled(true);
  for (const auto& body : limbsBody) body->SetKinematic(true);
  for (const auto& collider : limbsCollider) collider->SetEnabled(false);
  rb->SetKinematic(false);
  mainCollider->SetEnabled(true);
  mainCollider->SetTrigger(false);
}

void RagdolMaintainer::ResetPos() {
  const engine::Vec3 p = hip->GetTransform().Position();
  const engine::Quat r = hip->GetTransform().Rotation();
  TurnOffRagdoll();
  GetTransform().SetPosition(p);
  // Upright with zero roll; the raw quaternion parts as degrees keep the root within about a degree of +z,
  // and the controllers turn it toward their path at the next step anyway.
  GetTransform().SetRotation(engine::EulerToQuat({r.x, r.y, 0}));
}

engine::Sequence RagdolMaintainer::Stopwait() {
  co_await engine::Seconds{kFreezeDelay};
  for (const auto& body : limbsBody) body->SetKinematic(true);
  rb->SetKinematic(true);
}

void RagdolMaintainer::StopFalling() { StartSequence(Stopwait(), "Stopwait"); }

void RagdolMaintainer::Register(engine::TypeRegistry& r) {
  // The found parts are registered too, so a missing one is named in the log.
  r.Register<RagdolMaintainer>("RagdolMaintainer")
      .Field("mainCollider", &RagdolMaintainer::mainCollider)
      .Field("rb", &RagdolMaintainer::rb)
      .Field("anim", &RagdolMaintainer::anim)
      .Field("limbsBody", &RagdolMaintainer::limbsBody)
      .Field("limbsCollider", &RagdolMaintainer::limbsCollider)
      .Field("hip", &RagdolMaintainer::hip)
      .Operation("GetComponents", &RagdolMaintainer::GetComponents)
      .Operation("TurnOnRagdoll", &RagdolMaintainer::TurnOnRagdoll)
      .Operation("TurnOffRagdoll", &RagdolMaintainer::TurnOffRagdoll)
      .Operation("ResetPos", &RagdolMaintainer::ResetPos)
      .Operation("Stopwait", &RagdolMaintainer::Stopwait)
      .Operation("StopFalling", &RagdolMaintainer::StopFalling);
}

}  // namespace game
