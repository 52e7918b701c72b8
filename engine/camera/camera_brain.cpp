/*
 * Keeps a brain listed with the World's CameraSystem while it is enabled, and registers its
 * tunable fields.
 */
#include "engine/camera/camera_brain.h"

#include "engine/camera/camera_system.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

void CameraBrain::OnEnable() { GetWorld().System<CameraSystem>().AddBrain(this); }

void CameraBrain::OnDisable() {
  // Disabling does nothing when no camera system is found, as there is then no list to leave.
  if (CameraSystem* system = GetWorld().FindSystem<CameraSystem>()) system->RemoveBrain(this);
}

void CameraBrain::Register(TypeRegistry& registry) {
  registry.Register<CameraBrain>("CameraBrain")
      .Field("blendTime", &CameraBrain::blendTime)
      .Field("fieldOfView", &CameraBrain::fieldOfView)
      .Field("nearClip", &CameraBrain::nearClip)
      .Field("farClip", &CameraBrain::farClip);
}

}  // namespace engine
