#pragma once
// Poses every live animator once per frame in step 7, after OnFrame, sequences and tweens have set their
// parameters and before OnAfterFrame reads the bones.

#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/ref.h"

namespace engine {

class Animator;

class AnimatorSystem : public EngineSystem {
 public:
  explicit AnimatorSystem(World& world) : EngineSystem(world) {}

  void OnAnimate() override;

  void Add(Animator* animator);
  void Remove(Animator* animator);
  [[nodiscard]] int AnimatorCount() const { return static_cast<int>(animators_.size()); }

 private:
  std::vector<Ref<Animator>> animators_;
  std::vector<Animator*> posing_;  ///< this frame's snapshot of animators_, kept for its capacity
};

}  // namespace engine
