#include "game/combat/pooled_effect.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/fx/particle_effect.h"

namespace game {

void PooledEffect::OnFrame() {
  // Checked after the frame's handing out and playing (the caller starts it the frame it takes it), so a copy
  // just taken is playing here.
  for (const engine::ParticleEffect* effect : GetComponentsInChildren<engine::ParticleEffect>()) {
    if (effect->IsPlaying()) return;
  }
  Object().SetActive(false);
}

void PooledEffect::Register(engine::TypeRegistry& r) { r.Register<PooledEffect>(kTypeName); }

}  // namespace game
