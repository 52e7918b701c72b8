#pragma once
// Registers the render area's components (MeshRenderer, DirectionalLight, RenderSettings) and the material
// asset kind (content/materials/<name>.json).

namespace engine {

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace engine
