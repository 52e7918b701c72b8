/*
 * Puts the sky and ambient colours into the world's RenderScene while enabled, and describes them
 * to the type registry.
 */
#include "engine/render/render_settings.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {

void RenderSettings::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }

void RenderSettings::OnDisable() {
  // Looks the scene up without relying on it being there: with none found, there is no list to
  // leave.
  if (RenderScene* scene = GetWorld().FindSystem<RenderScene>()) scene->Remove(*this);
}

void RenderSettings::Register(TypeRegistry& r) {
  r.Register<RenderSettings>("RenderSettings")
      .Field("skyTopColor", &RenderSettings::skyTopColor)
      .Field("skyHorizonColor", &RenderSettings::skyHorizonColor)
      .Field("skyBottomColor", &RenderSettings::skyBottomColor)
      .Field("ambientColor", &RenderSettings::ambientColor);
}

}  // namespace engine
