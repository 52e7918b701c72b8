/*
 * Moves a camera's own object after its follow target, turns it toward its look-at target and
 * reports the result as a pose. While enabled, the camera is listed with CameraSystem, which calls
 * UpdatePose before reading Pose.
 */
#include "engine/camera/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera_system.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

namespace {
constexpr float kMinFieldOfView = 1.0f;    ///< degrees
constexpr float kMaxFieldOfView = 179.0f;  ///< degrees
constexpr float kMinLookDistance = 1e-4f;  ///< m; closer than this the look-at direction is undefined
}  // namespace

void VirtualCamera::SetFollow(SceneObject* target) {
  follow = target;
  if (target != nullptr) MeasureOffset(*target);
}

void VirtualCamera::SetLookAt(SceneObject* target) { lookAt = target; }

void VirtualCamera::MeasureOffset(const SceneObject& target) {
  if (!offsetFromPlacement || offsetMeasured_) return;
  // A camera at (0, 5, -10) and a target at (0, 0, 2) give (0, 5, -12); if the target moves to x =
  // 3, the camera goes to (3, 5, -10).
  followOffset = GetTransform().Position() - target.GetTransform().Position();
  offsetMeasured_ = true;
}

void VirtualCamera::UpdatePose() {
  Transform& t = GetTransform();
  if (SceneObject* target = follow.Get()) {
    // Covers a follow target assigned straight to the field, without SetFollow.
    MeasureOffset(*target);
    const Vec3 p = target->GetTransform().Position() + followOffset;
    if (IsFinite(p)) t.SetPosition(p);
  }
  if (SceneObject* target = lookAt.Get()) {
    // Uses the position after the follow move, so the camera aims from where it stands this frame.
    const Vec3 to = target->GetTransform().Position() - t.Position();
    if (IsFinite(to) && glm::length(to) > kMinLookDistance) t.SetRotation(LookRotation(to, kUp));
  }
}

CameraPose VirtualCamera::Pose() const {
  const Transform& t = Object().GetTransform();
  // std::clamp would let NaN through, hence the separate test.
  const float fov =
      std::isfinite(fieldOfView) ? std::clamp(fieldOfView, kMinFieldOfView, kMaxFieldOfView) : 60.0f;
  return {t.Position(), t.Rotation(), fov};
}

void VirtualCamera::OnEnable() {
  CameraSystem& system = GetWorld().System<CameraSystem>();
  // A fresh number on each enabling lets a re-enabled camera win ties.
  activationOrder_ = system.NextActivationOrder();
  system.AddCamera(this);
}

void VirtualCamera::OnDisable() {
  if (CameraSystem* system = GetWorld().FindSystem<CameraSystem>()) system->RemoveCamera(this);
}

void VirtualCamera::Register(TypeRegistry& registry) {
  registry.Register<VirtualCamera>("VirtualCamera")
      .Field("priority", &VirtualCamera::priority)
      .Field("follow", &VirtualCamera::follow)
      .Field("lookAt", &VirtualCamera::lookAt)
      .Field("fieldOfView", &VirtualCamera::fieldOfView)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("offsetFromPlacement", &VirtualCamera::offsetFromPlacement)
      .Operation("SetPriority", &VirtualCamera::SetPriority);
}

}  // namespace engine
