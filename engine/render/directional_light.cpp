/*
 * Adds a directional light to its world's RenderScene on enable, removes it on disable, and
 * registers its tunable fields by name.
 */
#include "engine/render/directional_light.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {

void DirectionalLight::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }

void DirectionalLight::OnDisable() {
  // The removal is skipped when the world has no RenderScene, whereas OnEnable adds without such a
  // test.
  if (RenderScene* scene = GetWorld().FindSystem<RenderScene>()) scene->Remove(*this);
}

void DirectionalLight::Register(TypeRegistry& r) {
  r.Register<DirectionalLight>("DirectionalLight")
      .Field("color", &DirectionalLight::color)
      .Field("intensity", &DirectionalLight::intensity)
      .Field("shadows", &DirectionalLight::shadows)
      .Field("shadowDistance", &DirectionalLight::shadowDistance)
      .Field("shadowStrength", &DirectionalLight::shadowStrength);
}

}  // namespace engine
