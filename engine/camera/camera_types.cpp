/*
 * Passes the registry to both camera components, each of which registers its own fields.
 */
#include "engine/camera/camera_types.h"

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"

namespace engine {

void RegisterCameraTypes(TypeRegistry& registry) {
  VirtualCamera::Register(registry);
  CameraBrain::Register(registry);
}

}  // namespace engine
