#pragma once
// An engine service that takes part in the frame loop (physics, input and UI, tweens, animation, cameras,
// rendering). Each World creates a system on first use; systems run in creation order within each phase.

#include <string>
#include <vector>

namespace engine {

class World;

class EngineSystem {
 public:
  explicit EngineSystem(World& world) : world_(world) {}
  virtual ~EngineSystem() = default;
  EngineSystem(const EngineSystem&) = delete;
  EngineSystem& operator=(const EngineSystem&) = delete;

  [[nodiscard]] World& GetWorld() const { return world_; }

  /// Step 1: platform events, input state, UI event dispatch.
  virtual void OnInput() {}
  /// Inside each physics step, after every component's OnPhysicsStep: move requests, the step, contact and
  /// trigger events. `dt` is the step length.
  virtual void OnPhysicsStep(float dt) { (void)dt; }
  /// Step 6: tweens advance and complete.
  virtual void OnTweens() {}
  /// Step 7: animation controllers pose their bones.
  virtual void OnAnimate() {}
  /// Step 9: the camera brain, then rendering.
  virtual void OnCameras() {}
  virtual void OnRender() {}
  /// After the old scene's objects are destroyed by a scene load, before the new scene is activated.
  virtual void OnSceneUnloaded() {}
  /// Adds a line to `faults` for each broken invariant of the system's own bookkeeping (World::Validate).
  virtual void Validate(std::vector<std::string>& faults) const { (void)faults; }

 private:
  World& world_;
};

}  // namespace engine
