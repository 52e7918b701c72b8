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
  registry.Register<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("size", &MeshRenderer::size)
      .Field("segments", &MeshRenderer::segments)
      .Field("materials", &MeshRenderer::materials)
      .Field("castShadows", &MeshRenderer::castShadows);
  registry.Register<DirectionalLight>("DirectionalLight")
      .Field("color", &DirectionalLight::color)
      .Field("intensity", &DirectionalLight::intensity)
      .Field("shadows", &DirectionalLight::shadows)
      .Field("shadowDistance", &DirectionalLight::shadowDistance)
      .Field("shadowStrength", &DirectionalLight::shadowStrength);
  registry.Register<RenderSettings>("RenderSettings")
      .Field("skyTopColor", &RenderSettings::skyTopColor)
      .Field("skyHorizonColor", &RenderSettings::skyHorizonColor)
      .Field("skyBottomColor", &RenderSettings::skyBottomColor)
      .Field("ambientColor", &RenderSettings::ambientColor);
}

}  // namespace engine
