#pragma once
// The World: every scene object, the frame loop, the clock, timed sequences and delayed calls, deferred
// destruction, scene loading and the engine systems. One thread.
//
// One frame, in this order (the order is part of the contract):
//   1. systems' OnInput (platform events, input state, UI dispatch)
//   2. physics steps of FixedDeltaTime while the accumulator allows; in each: pending first-frame hooks,
//   every
//      enabled component's OnPhysicsStep, then the systems' OnPhysicsStep (moves, the step, contact events).
//      Inside a step DeltaTime() reads the step length and Time() the step's time.
//   3. pending OnFirstFrame hooks
//   4. OnFrame of every enabled component on an active object, in the order they were enabled
//   5. timed sequences waiting for seconds or the next frame; delayed calls that are due
//   6. systems' OnTweens   7. systems' OnAnimate   8. OnAfterFrame
//   9. systems' OnCameras and OnRender
//  10. sequences waiting for the end of the frame
//  11. deferred destruction; then a requested scene load takes effect

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/assert.h"
#include "engine/base/log.h"
#include "engine/base/missing_reference.h"
#include "engine/base/result.h"
#include "engine/core/camera_view.h"
#include "engine/core/component.h"
#include "engine/core/engine_system.h"
#include "engine/core/scene_object.h"
#include "engine/sequence/scheduler.h"

namespace engine {

class Content;
class TemplateDef;
struct TemplateRef;

/// What the trace and tests may watch.
class WorldObserver {
 public:
  virtual ~WorldObserver() = default;
  virtual void OnSceneLoaded(const std::string& name, int buildIndex) { (void)name, (void)buildIndex; }
  virtual void OnActiveChanged(SceneObject& object, bool activeSelf) { (void)object, (void)activeSelf; }
};

struct SceneInfo {
  std::string name;     ///< "Hexagon"
  std::string path;     ///< file it came from
  int buildIndex = -1;  ///< -1 for a scene not in the build list
};

class World {
 public:
  static constexpr double kFixedDeltaTime = 0.02;      ///< s, the physics step
  static constexpr double kMaximumDeltaTime = 0.3333;  ///< s, the longest frame the clock accepts
  static constexpr double kHeadlessFrameTime = 1.0 / 60.0;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- clock --------------------------------------------------------------------------------------------
  /// Runs one whole frame of `realSeconds` (clamped to kMaximumDeltaTime, then scaled).
  void Frame(double realSeconds);
  /// Scaled game seconds since start; inside a physics step, that step's time.
  [[nodiscard]] double Time() const { return currentTime_; }
  /// Scaled game seconds of this frame, the same all through it (physics steps included).
  [[nodiscard]] double FrameTime() const { return time_; }
  /// Seconds of this frame (scaled); inside a physics step, the step length.
  [[nodiscard]] float DeltaTime() const { return static_cast<float>(deltaTime_); }
  [[nodiscard]] double UnscaledTime() const { return unscaledTime_; }
  [[nodiscard]] std::uint64_t FrameCount() const { return frame_; }
  [[nodiscard]] std::uint64_t PhysicsStepCount() const { return physicsSteps_; }
  /// Counts the changes of any object's layer (the physics refreshes its collision filters only after one).
  [[nodiscard]] std::uint64_t LayerChanges() const { return layerChanges_; }
  [[nodiscard]] float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  [[nodiscard]] bool InPhysicsStep() const { return inPhysicsStep_; }
  /// Frames per second the windowed loop aims for (the game asks for 60); -1 means as fast as it can.
  [[nodiscard]] int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // ---- screen and live camera -----------------------------------------------------------------------------
  /// Pixels of the window (or of the headless picture); 540 x 960 until the platform says otherwise.
  [[nodiscard]] Vec2 ScreenSize() const { return screenSize_; }
  void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }
  /// The live camera's view, published by the camera brain each frame; none before any camera is live.
  [[nodiscard]] const std::optional<CameraView>& LiveView() const { return liveView_; }
  void SetLiveView(std::optional<CameraView> view) { liveView_ = std::move(view); }

  // ---- objects ------------------------------------------------------------------------------------------
  /// A new active object at the scene root or under `parent` (local pose identity).
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  /// Destroys the object and its subtree at the end of this frame, or after `delaySeconds` of game time.
  void Destroy(SceneObject* object, double delaySeconds = 0);
  void Destroy(Component* component);
  /// Keeps a root object and its subtree across scene loads (a warning and nothing else for a child object).
  void DontDestroyOnLoad(SceneObject* object);

  // ---- look-ups, in scene order (roots in order, depth first; then objects kept across loads) -------------
  /// The first enabled T on an active object.
  template <class T>
  [[nodiscard]] T* FindComponent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> FindComponents(bool includeInactive = false) const;
  /// Active objects with this tag.
  [[nodiscard]] std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
  [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;
  /// An object by its path ("/Canvas/EndPanel", "/Enemies/Enemy[1]"), active or not.
  [[nodiscard]] SceneObject* FindByPath(std::string_view path) const;
  [[nodiscard]] const std::vector<SceneObject*>& Roots() const { return roots_; }
  [[nodiscard]] const std::vector<SceneObject*>& PersistentRoots() const { return persistentRoots_; }
  [[nodiscard]] std::size_t ObjectCount() const { return objects_.size(); }
  template <class F>
  void ForEachObject(F&& visit) const;

  // ---- scenes and templates -----------------------------------------------------------------------------
  // Content, loads, spawns and clones are the scene layer's: these members are defined in
  // engine/scene/world_scenes.cpp, next to the loader, so that the core never includes it.

  /// The content this world loads from; the default folder until SetContent says otherwise.
  [[nodiscard]] Content& GetContent() const;
  /// nullptr: back to the default folder.
  void SetContent(Content* content);
  /// Loads a scene of the build list at the end of this frame. An unknown name or index logs an error and
  /// loads nothing.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  /// Replaces the scene now with one from a file or a JSON text (the app's start, tests). The old scene stays
  /// if the new one fails to load.
  Status LoadSceneFile(const std::string& path, int buildIndex = -1);
  Status LoadSceneText(std::string_view json, std::string_view sourceName = "scene");
  [[nodiscard]] const SceneInfo& ActiveScene() const { return activeScene_; }
  [[nodiscard]] int ActiveSceneBuildIndex() const { return activeScene_.buildIndex; }
  [[nodiscard]] bool SceneLoadPending() const { return static_cast<bool>(pendingLoad_); }

  /// A copy of a template, optionally under a parent, at a world position and rotation. Its OnCreate/OnEnable
  /// run before this returns. nullptr (error logged) when the template is empty or fails to build.
  SceneObject* Spawn(const TemplateRef& templ, SceneObject* parent = nullptr);
  SceneObject* Spawn(const TemplateRef& templ, const Vec3& position, const Quat& rotation,
                     SceneObject* parent = nullptr);
  /// A copy of a live object's subtree: references inside it point into the copy, references outside are
  /// kept.
  SceneObject* Clone(SceneObject& original, SceneObject* parent = nullptr);

  // ---- sequences, delayed calls ---------------------------------------------------------------------------
  [[nodiscard]] Scheduler& Sequences() { return scheduler_; }
  void Invoke(Component& component, std::string_view operation, double delaySeconds);
  void CancelInvoke(const Component& component, std::string_view operation);  ///< empty: every call
  [[nodiscard]] bool IsInvoking(const Component& component, std::string_view operation) const;

  // ---- systems ------------------------------------------------------------------------------------------
  /// The world's system of type S, created (S(World&)) on first use.
  template <class S>
  S& System();
  template <class S>
  [[nodiscard]] S* FindSystem() const;

  void AddObserver(WorldObserver* observer);
  void RemoveObserver(WorldObserver* observer);

  // ---- the callback boundary ------------------------------------------------------------------------------
  /// Runs `f` on behalf of `component`'s `callback`; a MissingReference is logged naming the component, the
  /// callback and the field, and the frame goes on. Any other exception is a programming error, not a content
  /// one: logged the same way, it fails an assertion in debug builds and is passed over only in release ones.
  template <class F>
  void Guard(Component* component, const char* callback, F&& f) {
    try {
      f();
    } catch (const MissingReference& e) {
      ReportMissing(component, callback, e);
    } catch (const std::exception& e) {
      ReportException(component, callback, e.what());
      ENGINE_ASSERT(false, "an exception other than MissingReference left a component callback");
    }
  }
  /// `step(c)` for every component of `components` that is active and enabled, each inside the boundary as
  /// `callback`. Systems pass a snapshot of their list, so that a step may enable or disable components;
  /// every pointer stays valid through the frame, since destruction waits for its end.
  template <class T, class F>
  void GuardEach(const std::vector<T*>& components, const char* callback, F&& step) {
    for (T* c : components) {
      if (c != nullptr && c->IsActiveAndEnabled()) Guard(c, callback, [&] { step(*c); });
    }
  }
  void ReportMissing(const Component* component, std::string_view callback, const MissingReference& e) const;
  void ReportException(const Component* component, std::string_view callback, std::string_view what) const;

  /// Checks the world's bookkeeping between frames: slots and back-indices, parent and child links, the
  /// roots, active flags and the hook lists, then each system's own (EngineSystem::Validate). One line per
  /// fault found; none for a sound world. Run after every frame in builds with BLASTYARD_VALIDATE, and by the
  /// tests' scene runner.
  [[nodiscard]] std::vector<std::string> Validate() const;

  // ---- used by the loader ---------------------------------------------------------------------------------
  /// An object built without lifecycle: nothing runs until FinishConstruction of its root.
  SceneObject* CreateConstructing(std::string name, SceneObject* parent);
  /// Ends construction of a subtree: a parentless root joins the scene roots; active objects come alive.
  void FinishConstruction(SceneObject& root);
  /// Throws away a subtree that failed to build (no hooks run).
  void DiscardConstruction(SceneObject& root);

 private:
  friend class SceneObject;
  friend class Component;

  struct HookList {
    std::vector<Component*> items;
    std::size_t holes = 0;
    void Add(Component* c, int& slot);
    void Remove(const Component* c, int& slot);
    void Compact(int Component::*slot);
  };
  struct DelayedCall {
    ObjectId component;
    std::string operation;
    double due = 0;
    std::uint64_t order = 0;
    std::uint64_t requestedFrame = 0;
  };
  struct TimedDestroy {
    ObjectId object;
    double due = 0;
  };

  // Lifecycle.
  void SetObjectActive(SceneObject& o, bool active);
  void ActivateSubtree(SceneObject& o);
  void DeactivateSubtree(SceneObject& o);
  void BringComponentAlive(Component& c);
  void MakeComponentDormant(Component& c);
  void SetComponentEnabled(Component& c, bool enabled);
  void AttachComponent(SceneObject& o, Component& c);
  void RunPendingFirstFrames();
  void RunHookList(HookList& list, void (Component::*hook)(), const char* name, int Component::*slot);
  void RunDelayedCalls();
  void ProcessDestruction();
  void DestroyNow(SceneObject& o);
  void DestroyComponentNow(Component& c);
  void RemoveRoot(SceneObject& o);
  void DeleteSubtree(SceneObject& o);
  void RequestLoad(std::string path, int buildIndex);
  void ApplyPendingLoad();
  Status ReplaceScene(std::vector<SceneObject*> newRoots, SceneInfo info);
  void NotifyActiveChanged(SceneObject& o, bool active);
  SceneObject* SpawnAt(const TemplateRef& templ, SceneObject* parent, const Vec3* position,
                       const Quat* rotation);

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<SceneObject*> persistentRoots_;
  HookList frameList_, afterFrameList_, physicsList_;
  std::vector<ObjectId> pendingFirstFrame_;
  std::vector<ObjectId> destroyQueue_;
  std::vector<ObjectId> destroyComponentQueue_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<DelayedCall> delayedCalls_;
  std::uint64_t delayedOrder_ = 0;
  std::function<void()> pendingLoad_;  ///< the load LoadScene asked for, run at the end of the frame
  SceneInfo activeScene_;
  Content* content_ = nullptr;  ///< nullptr: the default folder

  Scheduler scheduler_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, EngineSystem*> systemByType_;
  std::vector<WorldObserver*> observers_;

  Vec2 screenSize_{540, 960};
  std::optional<CameraView> liveView_;
  double time_ = 0;         ///< scaled time at the start of this frame
  double currentTime_ = 0;  ///< what Time() reads
  double physicsTime_ = 0;  ///< time of the last physics step
  double unscaledTime_ = 0;
  double deltaTime_ = 0;
  double frameDeltaTime_ = 0;
  std::uint64_t frame_ = 0;
  std::uint64_t physicsSteps_ = 0;
  std::uint64_t layerChanges_ = 0;
  float timeScale_ = 1;
  int targetFrameRate_ = -1;
  bool inPhysicsStep_ = false;
  bool inFrame_ = false;  ///< Frame is running: a hook must not start another one
  int destructionDepth_ = 0;
};

template <class T>
T* World::FindComponent() const {
  T* found = nullptr;
  ForEachObject([&](SceneObject& o) {
    if (found != nullptr || !o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components()) {
      if (!c->Enabled()) continue;
      if (T* t = dynamic_cast<T*>(c.get())) {
        found = t;
        return;
      }
    }
  });
  return found;
}

template <class T>
std::vector<T*> World::FindComponents(bool includeInactive) const {
  std::vector<T*> out;
  ForEachObject([&](SceneObject& o) {
    if (!includeInactive && !o.ActiveInHierarchy()) return;
    for (T* t : o.GetComponents<T>()) out.push_back(t);
  });
  return out;
}

template <class F>
void World::ForEachObject(F&& visit) const {
  for (const auto* roots : {&roots_, &persistentRoots_}) {
    for (std::size_t i = 0; i < roots->size(); ++i) (*roots)[i]->ForEachInSubtree(visit);
  }
}

template <class S>
S& World::System() {
  auto it = systemByType_.find(std::type_index(typeid(S)));
  if (it != systemByType_.end()) return static_cast<S&>(*it->second);
  auto system = std::make_unique<S>(*this);
  S& ref = *system;
  systemByType_[std::type_index(typeid(S))] = system.get();
  systems_.push_back(std::move(system));
  return ref;
}

template <class S>
S* World::FindSystem() const {
  auto it = systemByType_.find(std::type_index(typeid(S)));
  return it == systemByType_.end() ? nullptr : static_cast<S*>(it->second);
}

}  // namespace engine
