#include "engine/registration.h"

#include "engine/core/type_registry.h"

// Each engine area that has components exposes Register<Area>Types in engine/<area>/<area>_types.h.
#if __has_include("engine/physics/physics_types.h")
#include "engine/physics/physics_types.h"
#define BLASTYARD_HAS_PHYSICS 1
#endif
#if __has_include("engine/tween/tween_types.h")
#include "engine/tween/tween_types.h"
#define BLASTYARD_HAS_TWEEN 1
#endif
#if __has_include("engine/ui/ui_types.h")
#include "engine/ui/ui_types.h"
#define BLASTYARD_HAS_UI 1
#endif
#if __has_include("engine/anim/anim_types.h")
#include "engine/anim/anim_types.h"
#define BLASTYARD_HAS_ANIM 1
#endif
#if __has_include("engine/fx/fx_types.h")
#include "engine/fx/fx_types.h"
#define BLASTYARD_HAS_FX 1
#endif
#if __has_include("engine/camera/camera_types.h")
#include "engine/camera/camera_types.h"
#define BLASTYARD_HAS_CAMERA 1
#endif
#if __has_include("engine/audio/audio_types.h")
#include "engine/audio/audio_types.h"
#define BLASTYARD_HAS_AUDIO 1
#endif
#if __has_include("engine/render/render_types.h")
#include "engine/render/render_types.h"
#define BLASTYARD_HAS_RENDER 1
#endif
#if __has_include("engine/ads/ads_types.h")
#include "engine/ads/ads_types.h"
#define BLASTYARD_HAS_ADS 1
#endif

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
  static bool done = false;
  if (done) return;
  done = true;
#ifdef BLASTYARD_HAS_PHYSICS
  RegisterPhysicsTypes(registry);
#endif
#ifdef BLASTYARD_HAS_TWEEN
  RegisterTweenTypes(registry);
#endif
#ifdef BLASTYARD_HAS_UI
  RegisterUiTypes(registry);
#endif
#ifdef BLASTYARD_HAS_ANIM
  RegisterAnimTypes(registry);
#endif
#ifdef BLASTYARD_HAS_FX
  RegisterFxTypes(registry);
#endif
#ifdef BLASTYARD_HAS_CAMERA
  RegisterCameraTypes(registry);
#endif
#ifdef BLASTYARD_HAS_AUDIO
  RegisterAudioTypes(registry);
#endif
#ifdef BLASTYARD_HAS_ADS
  RegisterAdsTypes(registry);
#endif
#ifdef BLASTYARD_HAS_RENDER
  RegisterRenderTypes(registry);
#endif
  (void)registry;
}

}  // namespace engine
