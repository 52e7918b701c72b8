#include "engine/fx/fx_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/polyline_renderer.h"

namespace engine {
namespace {
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
}  // namespace

FxSystem& FxSystem::Of(World& world) { return world.System<FxSystem>(); }

void FxSystem::Add(ParticleEffect* effect) { AddOnce(effects_, effect); }
void FxSystem::Remove(ParticleEffect* effect) { std::erase(effects_, effect); }
void FxSystem::Add(PolylineRenderer* line) { AddOnce(polylines_, line); }
void FxSystem::Remove(PolylineRenderer* line) { std::erase(polylines_, line); }

void FxSystem::OnAnimate() {
  World& world = GetWorld();
  const float dt = world.DeltaTime();
  // A snapshot: an effect's simulation never enables or disables effects today, but a later hook might. Every
  // pointer stays valid through the frame (destruction waits for its end); a disabled one is skipped.
  stepping_.assign(effects_.begin(), effects_.end());
  world.GuardEach(stepping_, "Simulate", [dt](ParticleEffect& e) { e.Simulate(dt); });
}

}  // namespace engine
