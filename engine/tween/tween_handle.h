#pragma once
// A handle to a running tween, for setting it up right after it is started and for stopping it later:
//   TweenSystem::Of(world).LocalScale(*panel, Vec3(1), 0.45f).SetEase(Ease::OutElastic).OnComplete(*this,
//   [this] {...});
// A default or stale handle does nothing.

#include <cstdint>
#include <functional>

#include "engine/tween/easing.h"

namespace engine {

class Component;
class TweenSystem;

enum class LoopType { Restart, Yoyo };

class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(TweenSystem* system, std::uint64_t id) : system_(system), id_(id) {}

  TweenHandle& SetEase(const Easing& easing);
  /// `loops` passes in all (1 = once); -1 (or any negative) loops forever. Yoyo runs every other pass
  /// backwards.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  /// Runs once when the tween completes, inside the callback boundary on behalf of `owner`; skipped when the
  /// owner or the tween's target is gone by then. The callback may start and stop tweens.
  TweenHandle& OnComplete(Component& owner, std::function<void()> callback);
  /// The same without an owner: the callback must not reach anything that may be gone.
  TweenHandle& OnComplete(std::function<void()> callback);

  /// Stops the tween where it is, without its completion.
  void Kill();
  [[nodiscard]] bool IsActive() const;
  [[nodiscard]] std::uint64_t Id() const { return id_; }

 private:
  TweenSystem* system_ = nullptr;
  std::uint64_t id_ = 0;
};

}  // namespace engine
