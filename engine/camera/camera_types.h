#pragma once
// Registers the camera area's components: VirtualCamera and CameraBrain.

namespace engine {

class TypeRegistry;

void RegisterCameraTypes(TypeRegistry& registry);

}  // namespace engine
