/*
 * Single entry point that makes the render types known: materials go to Content with their load
 * function, the three components to the registry passed in.
 */
#include "engine/render/render_types.h"

#include "engine/core/type_registry.h"
#include "engine/render/directional_light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/scene/content.h"

namespace engine {

void RegisterRenderTypes(TypeRegistry& registry) {
  Content::RegisterAssetKind<Material>("material", &Material::Load);
  MeshRenderer::Register(registry);
  DirectionalLight::Register(registry);
  RenderSettings::Register(registry);
}

}  // namespace engine
