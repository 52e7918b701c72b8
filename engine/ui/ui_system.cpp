/*
 * Orders canvases for drawing, finds what lies under a screen point and routes pointer events to
 * buttons and joysticks. Hit testing starts at the canvas with the highest sort order and tries
 * children before their parents. A press captures its handler under the pointer id, and later
 * events of that pointer go to the captured handler wherever they land. Canvases and captures are
 * kept as object ids and resolved at each use, so an object that has gone comes back as null and
 * is skipped.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"

namespace engine {
namespace {

template <class T>
T* Resolve(ObjectId id) {
  return dynamic_cast<T*>(ResolveObject(id));
}

// A disabled graphic, or one with raycastTarget off, lets the press through, but another component
// on the same object can still stop it. A Joystick stops presses without needing a graphic.
bool IsRaycastTarget(const SceneObject& o) {
  if (o.GetComponent<RectTransform>() == nullptr) return false;
  for (const auto& c : o.Components()) {
    if (!c->Enabled() || c->IsDestroyPending()) continue;
    if (const auto* g = dynamic_cast<const Graphic*>(c.get())) {
      if (g->raycastTarget) return true;
    } else if (dynamic_cast<const Joystick*>(c.get()) != nullptr) {
      return true;
    }
  }
  return false;
}

/// The Button or Joystick that takes a press stopped at `o`: the nearest at or above it, up to the canvas.
Component* FindHandler(SceneObject& o) {
  // A press on a label inside a button stops at the label and climbs to the button. A disabled
  // handler is passed over, so an enabled one further up may take the press. The canvas check
  // comes last, so a handler on the canvas object itself still counts.
  for (Transform* t = &o.GetTransform(); t != nullptr; t = t->Parent()) {
    SceneObject& s = t->Owner();
    if (Button* b = s.GetComponent<Button>(); b != nullptr && b->IsActiveAndEnabled()) return b;
    if (Joystick* j = s.GetComponent<Joystick>(); j != nullptr && j->IsActiveAndEnabled()) return j;
    if (s.GetComponent<Canvas>() != nullptr) break;
  }
  return nullptr;
}

/// Topmost hit in `o`'s subtree: children (last first) before the object itself.
SceneObject* HitInSubtree(SceneObject& o, Vec2 screen) {
  if (!o.ActiveInHierarchy()) return nullptr;
  const auto& children = o.GetTransform().Children();
  // Children are tried whether or not the point is inside this object's rectangle, so a child that
  // sticks out of its parent can still be hit. The index runs one high because an unsigned counter
  // could not go below 0 to end the loop.
  for (std::size_t i = children.size(); i > 0; --i) {
    if (SceneObject* hit = HitInSubtree(children[i - 1]->Owner(), screen)) return hit;
  }
  if (IsRaycastTarget(o) && o.GetComponent<RectTransform>()->ContainsScreenPoint(screen)) return &o;
  return nullptr;
}

}  // namespace

UiSystem::UiSystem(World& world) : EngineSystem(world), input_(InputSystem::Of(world)) {}

UiSystem& UiSystem::Of(World& world) { return world.System<UiSystem>(); }

void UiSystem::AddCanvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas.Id()) == canvases_.end())
    canvases_.push_back(canvas.Id());
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas.Id()), canvases_.end());
}

namespace {
/// Enabled canvases (of `mode`, or of both) into `out` by sortOrder, enabling order among equals. An
/// insertion sort: a handful of canvases, and no scratch buffer as std::stable_sort would take every frame.
void SortedCanvases(const std::vector<ObjectId>& ids, const CanvasRenderMode* mode,
                    std::vector<Canvas*>& out) {
  out.clear();
  for (ObjectId id : ids) {
    Canvas* c = Resolve<Canvas>(id);
    if (c == nullptr || !c->IsActiveAndEnabled() || (mode != nullptr && c->renderMode != *mode)) continue;
    out.push_back(c);
    // The strict comparison keeps equal canvases in the order they were added: sort orders 0, 5, 0
    // become 0, 0, 5, with the third canvas moving past the second but not the first.
    for (std::size_t i = out.size() - 1; i > 0 && out[i - 1]->sortOrder > out[i]->sortOrder; --i)
      std::swap(out[i - 1], out[i]);
  }
}
}  // namespace

std::vector<Canvas*> UiSystem::Canvases() const {
  std::vector<Canvas*> out;
  SortedCanvases(canvases_, nullptr, out);
  return out;
}

std::vector<Canvas*> UiSystem::Canvases(CanvasRenderMode mode) const {
  std::vector<Canvas*> out;
  SortedCanvases(canvases_, &mode, out);
  return out;
}

// Refills the caller's vector, whose capacity is kept, so repeated calls need not allocate.
void UiSystem::CollectCanvases(CanvasRenderMode mode, std::vector<Canvas*>& out) const {
  SortedCanvases(canvases_, &mode, out);
}

Canvas* UiSystem::TopCanvas() const {
  // The last of the sorted screen canvases: the highest sortOrder, the latest enabled among equals.
  Canvas* top = nullptr;
  for (ObjectId id : canvases_) {
    Canvas* c = Resolve<Canvas>(id);
    if (c == nullptr || !c->IsActiveAndEnabled() || c->renderMode != CanvasRenderMode::ScreenSpace) continue;
    if (top == nullptr || c->sortOrder >= top->sortOrder) top = c;
  }
  return top;
}

// Indicators are held as plain pointers, unlike canvases, and a scene unload does not prune them,
// so each must be removed before it is destroyed.
void UiSystem::AddIndicator(OffScreenIndicator& indicator) {
  if (std::find(indicators_.begin(), indicators_.end(), &indicator) == indicators_.end())
    indicators_.push_back(&indicator);
}

void UiSystem::RemoveIndicator(OffScreenIndicator& indicator) { std::erase(indicators_, &indicator); }

void UiSystem::AppendDrawList(const Canvas& canvas, std::vector<Graphic*>& out) {
  canvas.Object().ForEachInSubtree([&](SceneObject& o) {
    // Returning skips this object alone. Descendants are checked for themselves, so graphics below
    // an object without a RectTransform can still be listed.
    if (!o.ActiveInHierarchy() || o.GetComponent<RectTransform>() == nullptr) return;
    for (const auto& c : o.Components()) {
      if (!c->Enabled() || c->IsDestroyPending()) continue;
      if (auto* g = dynamic_cast<Graphic*>(c.get())) out.push_back(g);
    }
  });
}

std::vector<Graphic*> UiSystem::DrawList() const {
  std::vector<Graphic*> out;
  for (const Canvas* canvas : Canvases(CanvasRenderMode::ScreenSpace)) AppendDrawList(*canvas, out);
  return out;
}

std::vector<Graphic*> UiSystem::DrawList(const Canvas& canvas) const {
  std::vector<Graphic*> out;
  AppendDrawList(canvas, out);
  return out;
}

UiSystem::Hit UiSystem::HitTest(Vec2 screenPixels) const {
  const std::vector<Canvas*> canvases = Canvases(CanvasRenderMode::ScreenSpace);
  for (std::size_t i = canvases.size(); i > 0; --i) {
    // The first object hit ends the search even if no handler is found for it, so a plain panel on
    // a higher canvas blocks a button beneath it.
    if (SceneObject* hit = HitInSubtree(canvases[i - 1]->Object(), screenPixels))
      return {hit, FindHandler(*hit)};
  }
  return {};
}

std::optional<Vec2> UiSystem::WorldToScreen(const Vec3& world) const {
  const std::optional<CameraView>& view = GetWorld().LiveView();
  if (!view.has_value()) return std::nullopt;
  const Vec3 v = view->WorldToViewport(world);
  // Negating the comparison also rejects a NaN depth, along with zero and negative ones.
  if (!(v.z > 0)) return std::nullopt;
  // Scales viewport fractions to pixels: (0.5, 0.25) on a 1920 x 1080 screen gives (960, 270).
  return Vec2(v.x, v.y) * GetWorld().ScreenSize();
}

std::optional<Vec2> UiSystem::WorldToCanvas(const Vec3& world) const {
  const std::optional<Vec2> screen = WorldToScreen(world);
  if (!screen.has_value()) return std::nullopt;
  return ScreenToCanvas(*screen);
}

Vec2 UiSystem::ScreenToCanvas(Vec2 screenPixels) const {
  const Canvas* c = TopCanvas();
  return c != nullptr ? c->ScreenToCanvas(screenPixels) : screenPixels;
}

Vec2 UiSystem::CanvasToScreen(Vec2 canvasPoint) const {
  const Canvas* c = TopCanvas();
  return c != nullptr ? c->CanvasToScreen(canvasPoint) : canvasPoint;
}

void UiSystem::AddObserver(UiObserver* observer) {
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void UiSystem::RemoveObserver(UiObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void UiSystem::NotifyTextChanged(const TextLabel& label) {
  // Leaves early so that no path string is built when nobody is listening.
  if (observers_.empty()) return;
  const std::string path = label.Object().Path();
  for (UiObserver* o : observers_) o->OnLabelTextChanged(label, path, label.Text());
}

void UiSystem::NotifyButtonTapped(const Button& button, const std::string& path) {
  for (UiObserver* o : observers_) o->OnButtonTapped(button, path);
}

void UiSystem::NotifyButtonCall(const Button& button, const std::string& path, const std::string& call) {
  for (UiObserver* o : observers_) o->OnButtonCall(button, path, call);
}

void UiSystem::OnInput() {
  // Copied: a click may load a scene or queue more input, neither of which may disturb this frame's list.
  const std::vector<PointerEvent> events = input_.FrameEvents();
  for (const PointerEvent& e : events) Dispatch(e);
}

void UiSystem::Dispatch(const PointerEvent& e) {
  auto it = captures_.find(e.pointerId);
  if (e.phase == PointerPhase::Down) {
    if (it != captures_.end()) {  // a down without an up: end the old press first
      // The nested cancel erases the map entry, which invalidates the iterator, hence the reset
      // after it.
      Dispatch({e.pointerId, PointerPhase::Cancel, e.position});
      it = captures_.end();
    }
    Component* handler = HandlerAt(e.position);
    if (auto* button = dynamic_cast<Button*>(handler)) {
      button->PointerDown(e.pointerId);
      captures_[e.pointerId] = {button->Id(), false};
    } else if (auto* stick = dynamic_cast<Joystick*>(handler)) {
      // If the stick refuses the drag nothing is captured, and the pointer's later events are
      // dropped until its next down.
      if (stick->BeginDrag(e.pointerId, e.position)) captures_[e.pointerId] = {stick->Id(), true};
    }
    return;
  }
  if (it == captures_.end()) return;
  const Capture capture = it->second;
  // Erased before the handler runs, because a click may load a scene and unloading clears this
  // map. The copy taken above stays valid.
  if (e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel) captures_.erase(it);

  if (capture.joystick) {
    Joystick* stick = Resolve<Joystick>(capture.handler);
    if (stick == nullptr) return;
    if (e.phase == PointerPhase::Move)
      stick->Drag(e.pointerId, e.position);
    else
      stick->EndDrag(e.pointerId);
    return;
  }
  Button* button = Resolve<Button>(capture.handler);
  if (button == nullptr) return;
  // The hit test is repeated at the current position, so a pointer that has slid off the button,
  // or onto something covering it, is not over it. A cancel never counts as over.
  const bool over = e.phase != PointerPhase::Cancel && HandlerAt(e.position) == button;
  if (e.phase == PointerPhase::Move) {
    button->PointerOver(e.pointerId, over);
  } else if (button->PointerUp(e.pointerId, over)) {
    button->Click();
  }
}

// Forgetting the captures means a finger still held down does nothing in the next scene until it
// presses again. Canvases are only pruned, so one that outlives the unload stays registered.
void UiSystem::OnSceneUnloaded() {
  captures_.clear();
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [](ObjectId id) { return ResolveObject(id) == nullptr; }),
                  canvases_.end());
}

}  // namespace engine
