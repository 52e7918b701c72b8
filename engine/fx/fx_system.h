#pragma once
// Advances every live particle effect once per frame in step 7, after the frame's updates and tweens, so
// effects played during OnFrame or by a sequence show their first particles in the same frame. Keeps the
// enabled particle effects and polylines, which add themselves when enabled and leave when disabled
// (destruction and deactivation disable first); the renderer draws what is listed here.

#include <vector>

#include "engine/core/engine_system.h"

namespace engine {

class ParticleEffect;
class PolylineRenderer;

class FxSystem : public EngineSystem {
 public:
  explicit FxSystem(World& world) : EngineSystem(world) {}
  [[nodiscard]] static FxSystem& Of(World& world);

  void OnAnimate() override;

  void Add(ParticleEffect* effect);
  void Remove(ParticleEffect* effect);
  void Add(PolylineRenderer* line);
  void Remove(PolylineRenderer* line);
  [[nodiscard]] int EffectCount() const { return static_cast<int>(effects_.size()); }
  /// Enabled effects and polylines, in the order they were enabled.
  [[nodiscard]] const std::vector<ParticleEffect*>& Effects() const { return effects_; }
  [[nodiscard]] const std::vector<PolylineRenderer*>& Polylines() const { return polylines_; }

 private:
  std::vector<ParticleEffect*> effects_;
  std::vector<PolylineRenderer*> polylines_;
  std::vector<ParticleEffect*> stepping_;  ///< this frame's snapshot of effects_, kept for its capacity
};

}  // namespace engine
