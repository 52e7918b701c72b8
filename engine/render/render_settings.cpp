#include "engine/render/render_settings.h"

#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {

void RenderSettings::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }

void RenderSettings::OnDisable() {
  if (RenderScene* scene = GetWorld().FindSystem<RenderScene>()) scene->Remove(*this);
}

}  // namespace engine
