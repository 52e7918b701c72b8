/*
 * Keeps a scene object's state in step with the World that owns it: its components, layer, active
 * flag and place among the roots. The World is told of each attached component and each real layer
 * change. On a re-parent, Transform::SetParent calls BeforeReparent, changes the link, then calls
 * AfterReparent; the pair updates the root lists and settles whether the subtree is active. The
 * World keeps two root lists, and persistentRoot_ selects which one an object is looked up in.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Components go first: their destructors may still look at the object.
  while (!components_.empty()) components_.pop_back();
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer >= kLayerCount) {
    LogError("SceneObject ", Path(), ": layer ", layer, " is outside 0-31; kept ", layer_);
    return;
  }
  if (layer == layer_) return;
  layer_ = layer;
  // Counts real changes only: a refused layer or the one already set returns before this.
  ++world_->layerChanges_;
}

void SceneObject::SetActive(bool active) { world_->SetObjectActive(*this, active); }

// Only the topmost ancestor's flag decides, so a child of a persistent root is persistent whatever
// its own flag says.
bool SceneObject::IsPersistent() const {
  const Transform* t = &transform_;
  while (t->Parent() != nullptr) t = t->Parent();
  return t->Owner().persistentRoot_;
}

std::string SceneObject::Path() const {
  std::vector<const SceneObject*> chain;
  for (const Transform* t = &transform_; t != nullptr; t = t->Parent()) chain.push_back(&t->Owner());
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const SceneObject* o = *it;
    out += '/';
    out += o->name_;
    // Siblings that share the name get "[k]", k counting among them.
    const Transform* parent = o->transform_.Parent();
    int same = 0;
    int index = 0;
    auto count = [&](const SceneObject* sibling) {
      if (sibling->name_ != o->name_) return;
      if (sibling == o) index = same;
      ++same;
    };
    if (parent != nullptr) {
      for (const Transform* s : parent->Children()) count(&s->Owner());
    } else {
      const auto& roots = o->persistentRoot_ ? world_->PersistentRoots() : world_->Roots();
      // A parentless object may be absent from the root list; it then counts only itself and gets
      // no suffix.
      if (std::find(roots.begin(), roots.end(), o) == roots.end()) {
        count(o);
      } else {
        for (const SceneObject* s : roots) count(s);
      }
    }
    // With three siblings named Enemy, the second ends with same = 3 and index = 1, giving
    // "Enemy[1]"; a lone Enemy stays bare.
    if (same > 1) out += "[" + std::to_string(index) + "]";
  }
  return out;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
  if (!type.factory) {
    LogError("cannot add ", type.name, " to ", Path(), ": the type is abstract");
    return nullptr;
  }
  return Attach(type.factory(), &type, type.hooks);
}

Component* SceneObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type,
                               std::uint32_t hooks) {
  Component* c = component.get();
  c->object_ = this;
  c->type_ = type;
  c->hooks_ = hooks;
  components_.push_back(std::move(component));
  // Comes last so that the World receives a component that already has its object, type and hooks
  // and is listed in components_.
  world_->AttachComponent(*this, *c);
  return c;
}

int SceneObject::RootIndex() const {
  const auto& roots = persistentRoot_ ? world_->PersistentRoots() : world_->Roots();
  auto it = std::find(roots.begin(), roots.end(), this);
  return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
}

void SceneObject::SetRootIndex(int index) {
  auto& roots = persistentRoot_ ? world_->persistentRoots_ : world_->roots_;
  auto it = std::find(roots.begin(), roots.end(), this);
  if (it == roots.end()) return;
  roots.erase(it);
  // The range is that of the list without this object: moving A to 2 in {A, B, C} leaves {B, C},
  // then gives {B, C, A}.
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(roots.size())));
  roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// Must run before the parent link changes, since a null parent is how it knows there is a root
// entry to remove.
void SceneObject::BeforeReparent() {
  if (transform_.Parent() == nullptr) world_->RemoveRoot(*this);
}

bool SceneObject::ParentActiveInHierarchy() const {
  return transform_.Parent() == nullptr || transform_.Parent()->Owner().activeInHierarchy_;
}

void SceneObject::AfterReparent() {
  if (transform_.Parent() == nullptr && !constructing_) {
    // A new root joins the ordinary list, so detaching from a persistent parent ends persistence.
    persistentRoot_ = false;
    world_->roots_.push_back(this);
  }
  // Active in the hierarchy follows the new parent.
  const bool shouldBeActive = activeSelf_ && ParentActiveInHierarchy() && !constructing_;
  if (constructing_) return;
  // Acts only on a difference, so a move between two active parents neither activates nor
  // deactivates anything.
  if (shouldBeActive && !activeInHierarchy_) {
    world_->ActivateSubtree(*this);
  } else if (!shouldBeActive && activeInHierarchy_) {
    world_->DeactivateSubtree(*this);
  }
}

}  // namespace engine
