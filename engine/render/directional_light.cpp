#include "engine/render/directional_light.h"

#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {

void DirectionalLight::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }

void DirectionalLight::OnDisable() {
  if (RenderScene* scene = GetWorld().FindSystem<RenderScene>()) scene->Remove(*this);
}

}  // namespace engine
