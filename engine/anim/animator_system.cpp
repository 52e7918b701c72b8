/*
 * Keeps the list of registered animators and evaluates each one still alive with the world's frame
 * time.
 */
#include "engine/anim/animator_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace engine {

// Adding an animator twice keeps one entry, so it advances by `dt` only once a frame.
void AnimatorSystem::Add(Animator* animator) {
  const Ref<Animator> ref(animator);
  if (std::find(animators_.begin(), animators_.end(), ref) == animators_.end()) animators_.push_back(ref);
}

void AnimatorSystem::Remove(Animator* animator) { std::erase(animators_, Ref<Animator>(animator)); }

void AnimatorSystem::OnAnimate() {
  World& world = GetWorld();
  const float dt = world.DeltaTime();
  // Must come before the snapshot, which holds raw pointers taken from these references.
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.Exists(); });
  posing_.clear();  // a snapshot: posing never adds animators, but stay safe
  for (const Ref<Animator>& r : animators_) posing_.push_back(r.Get());
  world.GuardEach(posing_, "Evaluate", [dt](Animator& a) { a.Evaluate(dt); });
}

}  // namespace engine
