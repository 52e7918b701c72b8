#pragma once
// Component: the unit of behaviour on a scene object. The engine calls a component's hooks at the moments the
// frame loop defines (see World); a component overrides only the hooks it needs and only those are called.
//
// Lifecycle: OnCreate once, when the object is first active in the hierarchy (even if the component itself is
// disabled); OnEnable after it and on every later activation or enabling; OnDisable on every deactivation or
// disabling; OnFirstFrame once, before the first OnPhysicsStep, OnFrame or OnAfterFrame; OnDestroy at
// destruction (only if OnCreate ran). Deactivating the object ends the component's timed sequences; disabling
// does not.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component_hooks.h"
#include "engine/core/object_id.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_runner.h"

namespace engine {

class SceneObject;
class Transform;
class World;
struct TypeInfo;
struct ContactEvent;
struct TriggerEvent;
struct OperationArg;

class Component : public EngineObject {
 public:
  static constexpr const char* kTypeName = "Component";
  ~Component() override;

  [[nodiscard]] SceneObject& Object() const { return *object_; }
  [[nodiscard]] Transform& GetTransform() const;
  [[nodiscard]] World& GetWorld() const;
  /// The registered class name ("Health"), or "Component" for a type the registry does not know.
  [[nodiscard]] const char* TypeName() const;
  [[nodiscard]] const TypeInfo* Type() const { return type_; }

  [[nodiscard]] bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled, on an object active in the hierarchy, and its OnEnable has run.
  [[nodiscard]] bool IsActiveAndEnabled() const { return live_; }
  /// Destroyed (on its own) at the end of this frame.
  [[nodiscard]] bool IsDestroyPending() const { return destroyPending_; }
  /// OnCreate has run (physics events reach disabled components, but only after this).
  [[nodiscard]] bool IsCreated() const { return created_; }

  // Look-ups on the same object and its hierarchy (see SceneObject).
  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Timed sequences owned by this component.
  SequenceHandle StartSequence(Sequence sequence, std::string_view name = {});
  /// Starts a sequence operation registered under `name`, with its argument if it takes one.
  SequenceHandle StartSequence(std::string_view name, const OperationArg& arg);
  SequenceHandle StartSequenceByName(std::string_view name);
  void StopSequence(SequenceHandle handle) { sequences_.Stop(handle); }
  void StopSequence(std::string_view name) { sequences_.StopByName(name); }
  void StopAllSequences() { sequences_.StopAll(); }
  [[nodiscard]] bool IsRunning(SequenceHandle handle) const { return sequences_.IsRunning(handle); }

  // Delayed calls of a registered operation by name; they end with the component's destruction (not with
  // deactivation).
  void Invoke(std::string_view operation, double delaySeconds);
  void CancelInvoke(std::string_view operation);
  void CancelInvoke();
  [[nodiscard]] bool IsInvoking(std::string_view operation) const;

  // Hooks (called by the engine only).
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnAfterFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnContact(const ContactEvent&) {}
  virtual void OnTriggerEnter(const TriggerEvent&) {}
  virtual void OnDestroy() {}

  [[nodiscard]] std::uint32_t HookMask() const { return hooks_; }

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class World;

  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  std::uint32_t hooks_ = 0;
  bool enabled_ = true;
  bool created_ = false;      ///< OnCreate has run
  bool live_ = false;         ///< OnEnable has run and OnDisable has not since
  bool started_ = false;      ///< OnFirstFrame has run
  bool startQueued_ = false;  ///< waiting in the first-frame list
  bool destroyPending_ = false;
  int frameSlot_ = -1;
  int afterFrameSlot_ = -1;
  int physicsSlot_ = -1;
  SequenceRunner sequences_;
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return object_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return object_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
