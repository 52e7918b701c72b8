/*
 * Runs a game world: it owns the scene objects, drives them through each frame and takes them down
 * again. An object or component change goes through activation or deactivation, which flips flags
 * over a subtree first and then calls component hooks through Guard; live components sit in
 * per-hook lists that Frame walks in a fixed order. Work that must not happen in the middle of a
 * pass (first-frame hooks, delayed calls, destruction, scene loads) is queued and drained at set
 * points of the frame. The queues for components and objects hold ids, resolved again when
 * drained, so an entry whose target is gone is dropped.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/object_path.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

constexpr double kTimeEpsilon = 1e-9;  // s; keeps 50 steps per second exact over hours of double time
constexpr int kMaxChainedPasses = 64;  // first-frame and destruction passes that spawn more work

}  // namespace

// ---- hook lists ------------------------------------------------------------------------------------------

void World::HookList::Add(Component* c, int& slot) {
  // The slot doubles as the membership flag: a negative value means not listed, so adding twice is
  // a no-op and the component keeps its place in the order.
  if (slot >= 0) {
    ENGINE_ASSERT(static_cast<std::size_t>(slot) < items.size() && items[static_cast<std::size_t>(slot)] == c,
                  "a component's hook-list slot names another entry");
    return;
  }
  slot = static_cast<int>(items.size());
  items.push_back(c);
}

// Leaves a null hole instead of erasing. RunHookList may be walking the list by index at this
// moment, and the other components' slots must keep naming their entries.
void World::HookList::Remove(const Component* c, int& slot) {
  if (slot < 0) return;
  ENGINE_ASSERT(static_cast<std::size_t>(slot) < items.size() && items[static_cast<std::size_t>(slot)] == c,
                "a component's hook-list slot names another entry");
  items[static_cast<std::size_t>(slot)] = nullptr;
  slot = -1;
  ++holes;
}

// Closes the holes once they make up at least half of the list, keeping the order and rewriting
// the moved components' slots. With 10 entries, 4 holes are left alone (8 < 10), while 5 holes
// shrink the list to 5. The member pointer says which of a component's slots belongs to this list.
void World::HookList::Compact(int Component::*slot) {
  if (holes == 0 || holes * 2 < items.size()) return;
  std::size_t out = 0;
  for (Component* c : items) {
    if (c == nullptr) continue;
    c->*slot = static_cast<int>(out);
    items[out++] = c;
  }
  items.resize(out);
  holes = 0;
}

// ---- construction --------------------------------------------------------------------------------------

World::World() {
  scheduler_.SetErrorHandler([this](void* owner, std::string_view name, std::exception_ptr error) {
    // The owner is the pointer AttachComponent gave to Attach, which is why it can be cast back to
    // a Component. Rethrowing the stored exception lets the catch clauses sort it by type, as
    // Guard does for hooks.
    auto* c = static_cast<Component*>(owner);
    const std::string callback = "sequence " + std::string(name.empty() ? "(unnamed)" : name);
    try {
      std::rethrow_exception(error);
    } catch (const MissingReference& e) {
      ReportMissing(c, callback, e);
    } catch (const std::exception& e) {
      ReportException(c, callback, e.what());
      ENGINE_ASSERT(false, "an exception other than MissingReference left a timed sequence");
    } catch (...) {
      ReportException(c, callback, "unknown exception");
      ENGINE_ASSERT(false, "an exception other than MissingReference left a timed sequence");
    }
  });
}

World::~World() {
  // Tear down without running hooks: the game is over; components must not reach into a half-dead world.
  for (auto& o : objects_) {
    // Sequences end in a pass of their own, while every object still exists, so that ending one
    // cannot meet an object already deleted.
    for (auto& c : o->components_) c->sequences_.Shutdown();
  }
  // Each root's subtree children first: a component's destructor may still walk up its transforms (a collider
  // leaving rebuilds its parent's body), and the order of objects_ says nothing about the hierarchy once a
  // destruction has swapped its slots around.
  for (std::vector<SceneObject*>* list : {&roots_, &persistentRoots_}) {
    // The list is emptied before the first delete, so a destructor that looks at the roots finds
    // none rather than a dangling pointer.
    const std::vector<SceneObject*> roots = std::move(*list);
    list->clear();
    for (SceneObject* root : roots) DeleteSubtree(*root);
  }
  while (!objects_.empty())
    objects_.pop_back();  // none should be left; an unlinked one would be a bug elsewhere
  // Systems outlive the objects, since a component's destructor may still need one.
  systems_.clear();
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject* o = object.get();
  // The slot is the object's index in objects_. DeleteSubtree uses it to remove an object without
  // a search, so it must follow the object whenever it moves.
  o->worldSlot_ = objects_.size();
  objects_.push_back(std::move(object));
  if (parent != nullptr) {
    o->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o->transform_);
    o->persistentRoot_ = false;
  } else {
    roots_.push_back(o);
  }
  // Under an inactive parent the new object stays inactive in the hierarchy until that parent is
  // activated.
  if (parent == nullptr || parent->activeInHierarchy_) ActivateSubtree(*o);
  return o;
}

SceneObject* World::CreateConstructing(std::string name, SceneObject* parent) {
  auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject* o = object.get();
  // While this flag is set, activation, enabling and observer notices are held back and only the
  // objects' own flags change. A parentless object is also left out of roots_, so look-ups do not
  // find it yet.
  o->constructing_ = true;
  o->worldSlot_ = objects_.size();
  objects_.push_back(std::move(object));
  if (parent != nullptr) {
    o->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o->transform_);
  }
  return o;
}

void World::FinishConstruction(SceneObject& root) {
  // The flags must be cleared over the whole subtree before activation, because ActivateSubtree
  // stops at an object still under construction and would leave everything below it dormant.
  root.ForEachInSubtree([](SceneObject& o) { o.constructing_ = false; });
  if (root.transform_.parent_ == nullptr) roots_.push_back(&root);
  if (root.ParentActiveInHierarchy() && root.activeSelf_) ActivateSubtree(root);
}

void World::DiscardConstruction(SceneObject& root) {
  if (root.transform_.parent_ != nullptr) {
    // Unlink before deleting: DeleteSubtree does not touch the parent's child list, which would
    // otherwise keep a pointer to a freed transform.
    root.transform_.DetachFromParentList();
    root.transform_.parent_ = nullptr;
  } else {
    RemoveRoot(root);
  }
  DeleteSubtree(root);
}

void World::AttachComponent(SceneObject& o, Component& c) {
  // The sequences are attached and given the object's active state before any hook runs, so that
  // OnCreate and OnEnable find them ready.
  c.sequences_.Attach(&scheduler_, &c);
  c.sequences_.SetActive(o.activeInHierarchy_);
  if (o.activeInHierarchy_ && !o.constructing_) BringComponentAlive(c);
}

// ---- lifecycle -------------------------------------------------------------------------------------------

void World::SetObjectActive(SceneObject& o, bool active) {
  if (o.activeSelf_ == active) return;
  o.activeSelf_ = active;
  // Observers hear of a change to the object's own flag even when an inactive parent means nothing
  // else happens, and they hear of it before the hooks run.
  NotifyActiveChanged(o, active);
  if (o.constructing_) return;
  // Below an inactive parent the object is inactive in the hierarchy either way. The stored flag
  // takes effect when the parent is activated.
  if (!o.ParentActiveInHierarchy()) return;
  if (active) {
    ActivateSubtree(o);
  } else {
    DeactivateSubtree(o);
  }
}

void World::ActivateSubtree(SceneObject& root) {
  // Mark the whole subtree first, so that hooks see a consistent hierarchy; then bring components alive,
  // parents before children. A hook may deactivate something further down: check again before each call.
  std::vector<SceneObject*> order;
  auto mark = [&](SceneObject& o, auto& self) -> void {
    // An object switched off by itself shields its whole subtree. One that is already active is
    // skipped, so its components are not brought alive a second time from here.
    if (!o.activeSelf_ || o.activeInHierarchy_ || o.constructing_) return;
    o.activeInHierarchy_ = true;
    order.push_back(&o);
    for (Transform* child : o.transform_.children_) self(child->Owner(), self);
  };
  mark(root, mark);
  // All sequences in the subtree are switched on before the first hook, since a hook on one object
  // may start a sequence on another.
  for (SceneObject* o : order) {
    for (auto& c : o->components_) c->sequences_.SetActive(true);
  }
  for (SceneObject* o : order) {
    const ObjectId id = o->Id();
    // Goes by index because a hook may add a component to this same object and make the vector
    // reallocate. Visiting one that is already alive does no harm: BringComponentAlive returns
    // early for it.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      if (ResolveObject(id) == nullptr || !o->activeInHierarchy_) break;
      BringComponentAlive(*o->components_[i]);
    }
  }
}

void World::DeactivateSubtree(SceneObject& root) {
  std::vector<SceneObject*> order;
  auto mark = [&](SceneObject& o, auto& self) -> void {
    if (!o.activeInHierarchy_) return;
    o.activeInHierarchy_ = false;
    order.push_back(&o);
    for (Transform* child : o.transform_.children_) self(child->Owner(), self);
  };
  mark(root, mark);
  // Sequences across the subtree end before the first OnDisable, so no hook sees a half-stopped
  // subtree.
  for (SceneObject* o : order) {
    for (auto& c : o->components_) c->sequences_.SetActive(false);  // ends every timed sequence
  }
  for (SceneObject* o : order) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      if (o->activeInHierarchy_) break;  // a hook switched it back on
      MakeComponentDormant(*o->components_[i]);
    }
  }
}

// OnCreate runs once in a component's life, even if the component is disabled; OnEnable runs each
// time it becomes live. Live means created, enabled and on an object active in the hierarchy, and
// Validate checks exactly that.
void World::BringComponentAlive(Component& c) {
  SceneObject& o = *c.object_;
  if (c.destroyPending_) return;
  if (!c.created_) {
    // Set before the hook, so that an OnCreate which toggles its own object does not run a second
    // time.
    c.created_ = true;
    Guard(&c, "OnCreate", [&] { c.OnCreate(); });
    // OnCreate may have switched its own object off. The next activation then carries on from here
    // without calling OnCreate again.
    if (!o.activeInHierarchy_) return;
  }
  if (!c.enabled_ || c.live_) return;
  // The component is listed and marked live before OnEnable, so an OnEnable that disables it again
  // is undone properly by MakeComponentDormant.
  c.live_ = true;
  if (c.hooks_ & kHookFrame) frameList_.Add(&c, c.frameSlot_);
  if (c.hooks_ & kHookAfterFrame) afterFrameList_.Add(&c, c.afterFrameSlot_);
  if (c.hooks_ & kHookPhysicsStep) physicsList_.Add(&c, c.physicsSlot_);
  // startQueued_ keeps one entry in the queue however often the component is switched off and on
  // before its first frame.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    pendingFirstFrame_.push_back(c.Id());
  }
  Guard(&c, "OnEnable", [&] { c.OnEnable(); });
}

void World::MakeComponentDormant(Component& c) {
  if (!c.live_) return;
  // Cleared before the hook, so a nested call from OnDisable returns at once. Remove ignores a
  // negative slot, so the hook bits need no test here.
  c.live_ = false;
  frameList_.Remove(&c, c.frameSlot_);
  afterFrameList_.Remove(&c, c.afterFrameSlot_);
  physicsList_.Remove(&c, c.physicsSlot_);
  Guard(&c, "OnDisable", [&] { c.OnDisable(); });
}

void World::SetComponentEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
  // During construction only the flag is stored; FinishConstruction acts on it.
  if (c.object_->constructing_) return;
  if (enabled) {
    if (c.object_->activeInHierarchy_) BringComponentAlive(c);
  } else {
    MakeComponentDormant(c);
  }
}

void World::NotifyActiveChanged(SceneObject& o, bool active) {
  if (o.constructing_) return;
  for (WorldObserver* w : observers_) w->OnActiveChanged(o, active);
}

void World::AddObserver(WorldObserver* observer) { observers_.push_back(observer); }
void World::RemoveObserver(WorldObserver* observer) { std::erase(observers_, observer); }

// ---- the frame -------------------------------------------------------------------------------------------

void World::RunPendingFirstFrames() {
  // A first-frame hook may bring up components that queue their own. They land in the emptied
  // queue and run in the next pass of the same call; whatever is left after 64 passes waits for
  // the next call.
  for (int pass = 0; pass < kMaxChainedPasses && !pendingFirstFrame_.empty(); ++pass) {
    std::vector<ObjectId> batch;
    batch.swap(pendingFirstFrame_);
    for (ObjectId id : batch) {
      auto* c = static_cast<Component*>(ResolveObject(id));
      if (c == nullptr) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->live_) continue;  // not live: queued again when next enabled
      // Set even for a component without a first-frame hook, because RunHookList skips those that
      // have not started.
      c->started_ = true;
      if (c->hooks_ & kHookFirstFrame) Guard(c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
    }
  }
}

void World::RunHookList(HookList& list, void (Component::*hook)(), const char* name, int Component::*slot) {
  const std::size_t n = list.items.size();  // components enabled during the pass wait for the next one
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list.items[i];
    // A component that came alive during OnFrame is already in the after-frame list but has not
    // started, so its OnAfterFrame waits until its OnFirstFrame has run in a later frame.
    if (c == nullptr || !c->started_) continue;
    Guard(c, name, [&] { (c->*hook)(); });
  }
  // Only after the loop: compacting moves entries, which would make the index skip some.
  list.Compact(slot);
}

void World::Frame(double realSeconds) {
  ENGINE_ASSERT(!inFrame_, "World::Frame called from inside a frame");
  inFrame_ = true;
  ++frame_;
  scheduler_.SetFrame(frame_);
  // With 0.5 real seconds and a time scale of 0.5, unscaled time advances by 0.3333 and game time
  // by 0.16665. A scale of 0 freezes game time, and with it the physics steps, while unscaled time
  // goes on.
  const double clamped = std::clamp(realSeconds, 0.0, kMaximumDeltaTime);
  frameDeltaTime_ = clamped * timeScale_;
  unscaledTime_ += clamped;
  time_ += frameDeltaTime_;

  // 1. input
  currentTime_ = time_;
  deltaTime_ = frameDeltaTime_;
  scheduler_.SetTime(time_);
  // The systems are walked by index here and below because a callback may create one through
  // System, which appends to the vector.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnInput();

  // 2. physics steps
  while (physicsTime_ + kFixedDeltaTime <= time_ + kTimeEpsilon) {
    // Physics time trails frame time in whole steps. At 60 frames per second from zero, the first
    // frame (0.0167) takes no step, and the second to sixth take one each, reaching 0.1: five
    // steps in six frames. The tolerance lets the sixth count in spite of rounding.
    physicsTime_ += kFixedDeltaTime;
    ++physicsSteps_;
    inPhysicsStep_ = true;
    // Time() must read the step's time here, since Invoke and timed Destroy count their delay from
    // it.
    currentTime_ = physicsTime_;
    deltaTime_ = kFixedDeltaTime;
    scheduler_.SetTime(physicsTime_);
    RunPendingFirstFrames();
    RunHookList(physicsList_, &Component::OnPhysicsStep, "OnPhysicsStep", &Component::physicsSlot_);
    for (std::size_t i = 0; i < systems_.size(); ++i)
      systems_[i]->OnPhysicsStep(static_cast<float>(kFixedDeltaTime));
    inPhysicsStep_ = false;
  }
  // Back to frame time for the rest of the frame.
  currentTime_ = time_;
  deltaTime_ = frameDeltaTime_;
  scheduler_.SetTime(time_);

  // 3-4. first frames, frame hooks
  RunPendingFirstFrames();
  RunHookList(frameList_, &Component::OnFrame, "OnFrame", &Component::frameSlot_);

  // 5. sequences and delayed calls
  scheduler_.RunFramePass();
  RunDelayedCalls();

  // 6-7. tweens, animation
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnTweens();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnAnimate();

  // 8. after-frame hooks
  RunHookList(afterFrameList_, &Component::OnAfterFrame, "OnAfterFrame", &Component::afterFrameSlot_);

  // 9. cameras, rendering
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnCameras();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();

  // 10. end of frame
  scheduler_.RunEndOfFramePass();

  // 11. destruction, scene load
  ProcessDestruction();
  ApplyPendingLoad();
  inFrame_ = false;

#ifdef BLASTYARD_VALIDATE
  const std::vector<std::string> faults = Validate();
  for (const std::string& fault : faults) LogError("world validation: ", fault);
  if (!faults.empty()) AssertFailed("Validate().empty()", faults.front().c_str(), __FILE__, __LINE__);
#endif
}

// ---- delayed calls ----------------------------------------------------------------------------------------

void World::Invoke(Component& component, std::string_view operation, double delaySeconds) {
  const OperationInfo* op =
      component.Type() != nullptr ? component.Type()->FindOperation(operation) : nullptr;
  // The name is checked at the request, so a misspelt one is logged where it was made rather than
  // when the call falls due.
  if (op == nullptr || op->arg != ArgKind::None) {
    LogError("Invoke: ", component.TypeName(), " on ", component.Object().Path(),
             " has no operation without arguments named \"", operation, "\"");
    return;
  }
  // A negative delay counts as zero. The order number settles ties between equal due times, and
  // the frame number keeps a call out of the frame that asked for it.
  delayedCalls_.push_back({component.Id(), std::string(operation), currentTime_ + std::max(0.0, delaySeconds),
                           ++delayedOrder_, frame_});
}

void World::CancelInvoke(const Component& component, std::string_view operation) {
  std::erase_if(delayedCalls_, [&](const DelayedCall& d) {
    return d.component == component.Id() && (operation.empty() || d.operation == operation);
  });
}

bool World::IsInvoking(const Component& component, std::string_view operation) const {
  // Entries of a destroyed component stay listed until RunDelayedCalls next drops them, so the id
  // is checked here too.
  return std::any_of(delayedCalls_.begin(), delayedCalls_.end(), [&](const DelayedCall& d) {
    return d.component == component.Id() && (operation.empty() || d.operation == operation) &&
           ResolveObject(d.component) != nullptr;
  });
}

void World::RunDelayedCalls() {
  if (delayedCalls_.empty()) return;
  // Due calls are moved out before any of them runs, so that an operation can call Invoke or
  // CancelInvoke without disturbing this walk.
  std::vector<DelayedCall> due;
  std::erase_if(delayedCalls_, [&](const DelayedCall& d) {
    if (ResolveObject(d.component) == nullptr) return true;  // ended with its component
    // A call with zero delay made in frame 10 is already due, but runs in frame 11.
    if (d.requestedFrame >= frame_ || d.due > time_ + kTimeEpsilon) return false;
    due.push_back(d);
    return true;
  });
  std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
    // Earlier due time first, then the order of the requests. No two calls compare equal, so the
    // unstable sort still gives a fixed order.
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (const DelayedCall& d : due) {
    if (auto* c = static_cast<Component*>(ResolveObject(d.component))) CallOperation(*c, d.operation);
  }
}

// ---- destruction -----------------------------------------------------------------------------------------

void World::Destroy(SceneObject* object, double delaySeconds) {
  if (object == nullptr) return;
  // A timed request does not mark the object as pending; it stays fully usable and may still be
  // destroyed earlier by a plain call, after which the timed entry is dropped.
  if (delaySeconds > 0) {
    timedDestroys_.push_back({object->Id(), currentTime_ + delaySeconds});
    return;
  }
  // Repeated calls before the queue is drained add a single entry.
  if (object->destroyPending_) return;
  object->destroyPending_ = true;
  destroyQueue_.push_back(object->Id());
}

void World::Destroy(Component* component) {
  if (component == nullptr || component->destroyPending_) return;
  component->destroyPending_ = true;
  destroyComponentQueue_.push_back(component->Id());
}

void World::ProcessDestruction() {
  std::erase_if(timedDestroys_, [&](const TimedDestroy& t) {
    auto* o = static_cast<SceneObject*>(ResolveObject(t.object));
    if (o == nullptr) return true;
    if (t.due > time_ + kTimeEpsilon) return false;
    // With no delay this only moves the object to destroyQueue_, which the passes below then
    // drain.
    Destroy(o);
    return true;
  });
  for (int pass = 0; pass < kMaxChainedPasses && (!destroyQueue_.empty() || !destroyComponentQueue_.empty());
       ++pass) {
    // Both queues are swapped out before use because OnDestroy hooks may call Destroy; those
    // requests go to the next pass. Components go before objects, and one whose id no longer
    // resolves is skipped.
    std::vector<ObjectId> components;
    components.swap(destroyComponentQueue_);
    for (ObjectId id : components) {
      if (auto* c = static_cast<Component*>(ResolveObject(id))) DestroyComponentNow(*c);
    }
    std::vector<ObjectId> objects;
    objects.swap(destroyQueue_);
    for (ObjectId id : objects) {
      if (auto* o = static_cast<SceneObject*>(ResolveObject(id))) DestroyNow(*o);
    }
  }
}

void World::DestroyComponentNow(Component& c) {
  MakeComponentDormant(c);
  // A component that never received OnCreate gets no OnDestroy either.
  if (c.created_) Guard(&c, "OnDestroy", [&] { c.OnDestroy(); });
  c.sequences_.Shutdown();
  auto& list = c.object_->components_;
  // Looked up after the hooks, since they may have changed the list and an earlier position could
  // be stale. Erasing the entry frees the component, so c must not be used afterwards.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

// Works in three stages: deactivate the subtree, call OnDestroy throughout it, then unlink and
// free it. Until the last stage the hooks can still reach the other objects of the subtree.
void World::DestroyNow(SceneObject& o) {
  ++destructionDepth_;
  if (o.activeInHierarchy_) DeactivateSubtree(o);
  std::vector<ObjectId> subtree;
  // Ids are collected first, so hooks that change the hierarchy do not upset the walk.
  o.ForEachInSubtree([&](SceneObject& x) { subtree.push_back(x.Id()); });
  for (ObjectId id : subtree) {
    auto* x = static_cast<SceneObject*>(ResolveObject(id));
    if (x == nullptr) continue;
    for (std::size_t i = 0; i < x->components_.size(); ++i) {
      Component& c = *x->components_[i];
      MakeComponentDormant(c);  // re-activated by a hook in the meantime
      if (c.created_) Guard(&c, "OnDestroy", [&] { c.OnDestroy(); });
      c.sequences_.Shutdown();
    }
  }
  --destructionDepth_;
  if (ResolveObject(o.Id()) == nullptr) return;
  if (o.transform_.parent_ != nullptr) {
    o.transform_.DetachFromParentList();
    o.transform_.parent_ = nullptr;
  } else {
    // RemoveRoot clears the object from both root lists, whichever one holds it.
    RemoveRoot(o);
  }
  DeleteSubtree(o);
}

void World::RemoveRoot(SceneObject& o) {
  std::erase(roots_, &o);
  std::erase(persistentRoots_, &o);
}

void World::DeleteSubtree(SceneObject& root) {
  std::vector<SceneObject*> all;
  root.ForEachInSubtree([&](SceneObject& x) { all.push_back(&x); });
  // Children first, so no transform points at a freed parent.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    SceneObject* x = *it;
    for (auto& c : x->components_) c->sequences_.Shutdown();
    const std::size_t slot = x->worldSlot_;
    ENGINE_ASSERT(slot < objects_.size() && objects_[slot].get() == x,
                  "an object's world slot names another one");
    // Ownership leaves the list first and the object is freed last, so its destructor sees
    // objects_ in order. The last entry fills the gap: removing slot 1 of 5 moves the object from
    // slot 4 to slot 1 and updates its worldSlot_.
    std::unique_ptr<SceneObject> owned = std::move(objects_[slot]);
    if (slot + 1 != objects_.size()) {
      objects_[slot] = std::move(objects_.back());
      objects_[slot]->worldSlot_ = slot;
    }
    objects_.pop_back();
    owned.reset();
  }
}

void World::DontDestroyOnLoad(SceneObject* object) {
  if (object == nullptr) return;
  if (object->transform_.parent_ != nullptr) {
    LogWarning("DontDestroyOnLoad only works for root objects: ", object->Path());
    return;
  }
  if (object->persistentRoot_) return;
  // ReplaceScene destroys what is in roots_, so moving the object to the other list is what keeps
  // it across a load.
  std::erase(roots_, object);
  object->persistentRoot_ = true;
  persistentRoots_.push_back(object);
}

// ---- look-ups --------------------------------------------------------------------------------------------

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  ForEachObject([&](SceneObject& o) {
    if (o.activeInHierarchy_ && o.tag_ == tag) out.push_back(&o);
  });
  return out;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  ForEachObject([&](SceneObject& o) {
    // The walk does not stop at a match, so the null test is what keeps the first one.
    if (found == nullptr && o.activeInHierarchy_ && o.tag_ == tag) found = &o;
  });
  return found;
}

SceneObject* World::FindByPath(std::string_view path) const { return FindObjectByPath(*this, path); }

// ---- scenes ----------------------------------------------------------------------------------------------

void World::ApplyPendingLoad() {
  if (!pendingLoad_) return;
  std::function<void()> load = std::move(pendingLoad_);
  // Cleared before the call, so that SceneLoadPending reads false during the load and a request
  // made inside it is kept for a later frame. A moved-from std::function is not guaranteed to be
  // empty.
  pendingLoad_ = nullptr;
  load();
}

Status World::ReplaceScene(std::vector<SceneObject*> newRoots, SceneInfo info) {
  // The old scene goes first (its hooks run), then the new one comes alive.
  std::vector<SceneObject*> old = roots_;
  // Walks a copy because DestroyNow takes each object out of roots_. The id check passes over a
  // root that an earlier one's hooks already removed.
  for (SceneObject* o : old) {
    if (ResolveObject(o->Id()) != nullptr) DestroyNow(*o);
  }
  ProcessDestruction();
  destroyQueue_.clear();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneUnloaded();
  // Set before the new objects come alive, so that their OnCreate and OnEnable already read the
  // new scene from ActiveScene().
  activeScene_ = std::move(info);
  for (SceneObject* o : newRoots) FinishConstruction(*o);
  // By now OnCreate and OnEnable of the new scene's active objects have run, but their first-frame
  // hooks are still queued.
  for (WorldObserver* w : observers_) w->OnSceneLoaded(activeScene_.name, activeScene_.buildIndex);
  return {};
}

// ---- the boundary ----------------------------------------------------------------------------------------

void World::ReportMissing(const Component* component, std::string_view callback,
                          const MissingReference& e) const {
  std::string field;
  if (component != nullptr && component->Type() != nullptr && e.HandleAddress() != nullptr) {
    // Finds the field to name by asking each one whether it holds the handle at the address the
    // exception carries. A handle that lives outside the component's fields, such as a local one,
    // matches none and gets the shorter message.
    for (const FieldInfo* f : component->Type()->AllFields()) {
      if (f->holds && f->holds(*component, e.HandleAddress())) {
        field = f->name;
        break;
      }
    }
  }
  const std::string who = component != nullptr
                              ? std::string(component->TypeName()) + "." + std::string(callback) + " on " +
                                    component->Object().Path()
                              : std::string(callback);
  if (!field.empty()) {
    LogError("MissingReference in ", who, ": the field '", field, "' of ", component->TypeName(),
             " refers to nothing (", e.Missing(), ")");
  } else {
    LogError("MissingReference in ", who, ": ", e.Missing(), " does not exist");
  }
}

void World::ReportException(const Component* component, std::string_view callback,
                            std::string_view what) const {
  if (component != nullptr) {
    LogError("exception in ", component->TypeName(), ".", callback, " on ", component->Object().Path(), ": ",
             what);
  } else {
    LogError("exception in ", callback, ": ", what);
  }
}

// ---- validation ------------------------------------------------------------------------------------------

std::vector<std::string> World::Validate() const {
  std::vector<std::string> faults;
  auto fault = [&](auto&&... parts) { faults.push_back(Cat(parts...)); };
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i]->worldSlot_ != i)
      fault(objects_[i]->Path(), ": world slot ", objects_[i]->worldSlot_, " at ", i);
  }
  // Counts what the walk reaches, to compare with objects_ at the end: 12 objects with 11 reached
  // means one is linked to no root. A parentless object under construction would count as such, so
  // this must not run in the middle of a build.
  std::size_t reached = 0;
  auto walk = [&](const SceneObject& o, auto& self) -> void {
    ++reached;
    const bool parentActive = o.ParentActiveInHierarchy();
    if (o.activeInHierarchy_ != (o.activeSelf_ && parentActive)) {
      fault(o.Path(), ": active in the hierarchy ", o.activeInHierarchy_, " with its own ", o.activeSelf_,
            " and its parent's ", parentActive);
    }
    for (const auto& c : o.components_) {
      if (c->object_ != &o) fault(o.Path(), ": a ", c->TypeName(), " that names another owner");
      if (c->live_ && !(c->enabled_ && o.activeInHierarchy_ && c->created_)) {
        fault(o.Path(), ": ", c->TypeName(), " is live while disabled or inactive");
      }
      const std::tuple<const HookList*, int, std::uint32_t> hooks[] = {
          {&frameList_, c->frameSlot_, kHookFrame},
          {&afterFrameList_, c->afterFrameSlot_, kHookAfterFrame},
          {&physicsList_, c->physicsSlot_, kHookPhysicsStep}};
      for (const auto& [list, slot, bit] : hooks) {
        // A live component must have a slot for each listed hook it asks for, and a dormant one
        // must have none. Either mismatch means a hook that is missed or called wrongly.
        if (c->live_ && (c->hooks_ & bit) != 0 && slot < 0)
          fault(o.Path(), ": ", c->TypeName(), " is live but missing from a hook list");
        if (slot < 0) continue;
        if (!c->live_) fault(o.Path(), ": ", c->TypeName(), " is in a hook list while not live");
        if (static_cast<std::size_t>(slot) >= list->items.size() ||
            list->items[static_cast<std::size_t>(slot)] != c.get()) {
          fault(o.Path(), ": ", c->TypeName(), "'s hook-list slot ", slot, " names another entry");
        }
      }
    }
    for (const Transform* child : o.transform_.children_) {
      if (child->parent_ != &o.transform_)
        fault(child->Owner().Path(), ": listed under ", o.Path(), " with another parent");
      self(child->Owner(), self);
    }
  };
  for (const auto* roots : {&roots_, &persistentRoots_}) {
    for (const SceneObject* root : *roots) {
      if (root->transform_.parent_ != nullptr) fault(root->Path(), ": a root with a parent");
      if (root->persistentRoot_ != (roots == &persistentRoots_))
        fault(root->Path(), ": in the wrong root list");
      walk(*root, walk);
    }
  }
  if (reached != objects_.size())
    fault(objects_.size(), " objects, ", reached, " of them reachable from the roots");
  for (const HookList* list : {&frameList_, &afterFrameList_, &physicsList_}) {
    // Compact decides from the stored count, so a wrong one would close the holes too early or too
    // late.
    std::size_t holes = 0;
    for (const Component* c : list->items) holes += c == nullptr ? 1 : 0;
    if (holes != list->holes) fault("a hook list counts ", list->holes, " holes and holds ", holes);
  }
  for (const auto& system : systems_) system->Validate(faults);
  return faults;
}

}  // namespace engine
