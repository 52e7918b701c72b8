#include "game/combat/pooled_effect.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/fx/particle_effect.h"

namespace game {
namespace {

// Some particle effect on `o` or below it (active objects only) still plays. Walked in place: it runs every
// frame for every copy in the pools, and a list of the effects would cost an allocation each time.
bool AnyPlaying(const engine::SceneObject& o) {
  if (!o.ActiveInHierarchy()) return false;
  for (const auto& c : o.Components()) {
    const auto* effect = dynamic_cast<const engine::ParticleEffect*>(c.get());
    if (effect != nullptr && !effect->IsDestroyPending() && effect->IsPlaying()) return true;
  }
  for (const engine::Transform* child : o.GetTransform().Children()) {
    if (AnyPlaying(child->Owner())) return true;
  }
  return false;
}

}  // namespace

void PooledEffect::OnFrame() {
  // Checked after the frame's handing out and playing (the caller starts it the frame it takes it), so a copy
  // just taken is playing here.
  if (!AnyPlaying(Object())) Object().SetActive(false);
}

void PooledEffect::Register(engine::TypeRegistry& r) { r.Register<PooledEffect>(kTypeName); }

}  // namespace game
