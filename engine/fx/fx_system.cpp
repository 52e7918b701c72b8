#include "engine/fx/fx_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"

namespace engine {

void FxSystem::Add(ParticleEffect* effect) {
  const Ref<ParticleEffect> ref(effect);
  if (std::find(effects_.begin(), effects_.end(), ref) == effects_.end()) effects_.push_back(ref);
}

void FxSystem::Remove(ParticleEffect* effect) { std::erase(effects_, Ref<ParticleEffect>(effect)); }

void FxSystem::OnAnimate() {
  World& world = GetWorld();
  const float dt = world.DeltaTime();
  std::erase_if(effects_, [](const Ref<ParticleEffect>& r) { return !r.Exists(); });
  // A snapshot: an effect's simulation never adds or removes effects today, but a later hook might.
  const std::vector<Ref<ParticleEffect>> effects = effects_;
  for (const Ref<ParticleEffect>& r : effects) {
    ParticleEffect* e = r.Get();
    if (e != nullptr && e->IsActiveAndEnabled()) world.Guard(e, "Simulate", [e, dt] { e->Simulate(dt); });
  }
}

}  // namespace engine
