#pragma once
// SceneObject: a node of the scene with a name, a tag, a layer (0-31), an active flag, a transform and
// components. The World owns every object; create and destroy them through it (destruction is deferred to the
// frame's end).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object_id.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class World;
struct TypeInfo;

class SceneObject final : public EngineObject {
 public:
  static constexpr const char* kTypeName = "SceneObject";
  static constexpr int kLayerCount = 32;

  ~SceneObject() override;

  [[nodiscard]] World& GetWorld() const { return *world_; }
  [[nodiscard]] Transform& GetTransform() { return transform_; }
  [[nodiscard]] const Transform& GetTransform() const { return transform_; }

  [[nodiscard]] const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  /// 0-31.
  [[nodiscard]] int Layer() const { return layer_; }
  /// Values outside 0-31 are refused with an error in the log.
  void SetLayer(int layer);

  [[nodiscard]] bool ActiveSelf() const { return activeSelf_; }
  [[nodiscard]] bool ActiveInHierarchy() const { return activeInHierarchy_; }
  /// Whether its parent is active in the hierarchy; true for a root.
  [[nodiscard]] bool ParentActiveInHierarchy() const;
  void SetActive(bool active);

  /// Destroyed at the end of the frame (or pending a scene load); still exists until then.
  [[nodiscard]] bool IsDestroyPending() const { return destroyPending_; }
  /// Survives scene loads (set through World::DontDestroyOnLoad).
  [[nodiscard]] bool IsPersistent() const;

  /// "/Canvas/EndPanel", with "[k]" after a name that siblings share ("/Enemies/Enemy[1]").
  [[nodiscard]] std::string Path() const;

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  /// Creates a registered component type by instance (the loader and the tests use it).
  Component* AddComponent(const TypeInfo& type);
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  /// The first component of type T on this object (enabled or not), or nullptr.
  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const;
  /// This object or its nearest ancestor that has a T; only objects active in the hierarchy unless asked.
  template <class T>
  [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const;
  /// This object or a descendant (depth first, in child order); only active objects unless asked.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  /// Visits this object and its descendants depth first (parents before children, in child order).
  template <class F>
  void ForEachInSubtree(F&& visit);

  [[nodiscard]] int RootIndex() const;
  void SetRootIndex(int index);

 private:
  friend class World;
  friend class Transform;
  SceneObject(World& world, std::string name);
  Component* Attach(std::unique_ptr<Component> component, const TypeInfo* type, std::uint32_t hooks);
  void BeforeReparent();
  void AfterReparent();

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool constructing_ = false;  ///< built by the loader; no lifecycle until it finishes
  bool destroyPending_ = false;
  bool persistentRoot_ = false;
  std::size_t worldSlot_ = 0;  ///< index in World's object list
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  Attach(std::move(c), TypeRegistry::Global().Find<T>(), HookMaskOf<T>());
  return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (T* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->destroyPending_) continue;
    if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = &transform_; t != nullptr; t = t->Parent()) {
    const SceneObject& o = t->Owner();
    if (!includeInactive && !o.activeInHierarchy_) continue;
    if (T* c = o.GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class F>
void SceneObject::ForEachInSubtree(F&& visit) {
  visit(*this);
  for (std::size_t i = 0; i < transform_.Children().size(); ++i) {
    transform_.Children()[i]->Owner().ForEachInSubtree(visit);
  }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* c = GetComponent<T>()) return c;
  for (const Transform* child : transform_.Children()) {
    if (T* c = child->Owner().GetComponentInChildren<T>(includeInactive)) return c;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  auto visit = [&](const SceneObject& o, auto& self) -> void {
    if (!includeInactive && !o.activeInHierarchy_) return;
    for (T* c : o.GetComponents<T>()) out.push_back(c);
    for (const Transform* child : o.transform_.Children()) self(child->Owner(), self);
  };
  visit(*this, visit);
  return out;
}

}  // namespace engine
