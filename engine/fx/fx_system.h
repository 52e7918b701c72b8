#pragma once
// Advances every live particle effect once per frame in step 7, after the frame's updates and tweens, so
// effects played during OnFrame or by a sequence show their first particles in the same frame.

#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/ref.h"

namespace engine {

class ParticleEffect;

class FxSystem : public EngineSystem {
 public:
  explicit FxSystem(World& world) : EngineSystem(world) {}

  void OnAnimate() override;

  void Add(ParticleEffect* effect);
  void Remove(ParticleEffect* effect);
  [[nodiscard]] int EffectCount() const { return static_cast<int>(effects_.size()); }

 private:
  std::vector<Ref<ParticleEffect>> effects_;
};

}  // namespace engine
