#include "engine/registration.h"

#include "engine/ads/ads_types.h"
#include "engine/anim/anim_types.h"
#include "engine/audio/audio_types.h"
#include "engine/camera/camera_types.h"
#include "engine/core/type_registry.h"
#include "engine/fx/fx_types.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"

namespace engine {

// Each area lists its classes in Register<Area>Types; every class registers itself in its own Register.
void RegisterEngineTypes(TypeRegistry& registry) {
  RegisterPhysicsTypes(registry);
  RegisterUiTypes(registry);
  RegisterAnimTypes(registry);
  RegisterFxTypes(registry);
  RegisterCameraTypes(registry);
  RegisterAudioTypes(registry);
  RegisterAdsTypes(registry);
  RegisterRenderTypes(registry);
}

}  // namespace engine
