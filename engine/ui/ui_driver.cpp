/*
 * Turns scripted actions into input. Presses, drags and taps become queued pointer events in
 * window pixels, while a joystick hold is set directly on the first Joystick found. A true result
 * from Tap means the events were queued, not that a button was clicked.
 */
#include "engine/ui/ui_driver.h"

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {
// Starts one above the default drag pointer, so a tap cannot cut short a press that a script holds
// under that id. The counter is shared by all drivers.
std::int64_t gNextTapPointer = UiDriver::kDriverPointer + 1;  // each tap has a finger of its own
}  // namespace

bool UiDriver::Tap(std::string_view path) {
  SceneObject* object = world_.FindByPath(path);
  if (object == nullptr) {
    LogError("scripted tap: no object at ", path);
    return false;
  }
  const RectTransform* rect = object->GetComponent<RectTransform>();
  if (rect == nullptr) {
    LogError("scripted tap: ", path, " has no RectTransform");
    return false;
  }
  const Vec2 at = rect->ScreenCenter();
  const UiSystem::Hit hit = UiSystem::Of(world_).HitTest(at);
  const Component* wanted = object->GetComponent<Button>();
  // This hit test only decides whether to warn; the tap is queued either way. A target without a
  // Button of its own accepts whatever handler is found.
  if (hit.handler == nullptr || (wanted != nullptr && hit.handler != wanted)) {
    LogWarning("scripted tap on ", path, " lands on ",
               hit.object != nullptr ? hit.object->Path() : std::string("nothing"));
  }
  const std::int64_t pointer = gNextTapPointer++;
  InputSystem& input = InputSystem::Of(world_);
  // The down must be queued first: it makes the capture without which the up would be ignored.
  input.QueuePointer({pointer, PointerPhase::Down, at});
  input.QueuePointer({pointer, PointerPhase::Up, at});
  return true;
}

void UiDriver::Queue(PointerPhase phase, Vec2 canvasPoint, std::int64_t pointer) {
  const Vec2 screen = UiSystem::Of(world_).CanvasToScreen(canvasPoint);
  InputSystem::Of(world_).QueuePointer({pointer, phase, screen});
}

void UiDriver::Press(Vec2 canvasPoint, std::int64_t pointer) {
  Queue(PointerPhase::Down, canvasPoint, pointer);
}
void UiDriver::Drag(Vec2 canvasPoint, std::int64_t pointer) {
  Queue(PointerPhase::Move, canvasPoint, pointer);
}
void UiDriver::Release(Vec2 canvasPoint, std::int64_t pointer) {
  Queue(PointerPhase::Up, canvasPoint, pointer);
}
void UiDriver::Cancel(std::int64_t pointer) {
  // The position is irrelevant, as a cancel is never hit-tested.
  InputSystem::Of(world_).QueuePointer({pointer, PointerPhase::Cancel, Vec2(0)});
}

bool UiDriver::HoldJoystick(Vec2 direction) {
  const std::vector<Joystick*> sticks = world_.FindComponents<Joystick>(true);
  if (sticks.empty()) {
    LogError("scripted joystick: the scene has no Joystick");
    return false;
  }
  sticks.front()->Hold(direction);
  return true;
}

bool UiDriver::ReleaseJoystick() {
  const std::vector<Joystick*> sticks = world_.FindComponents<Joystick>(true);
  if (sticks.empty()) {
    LogError("scripted joystick: the scene has no Joystick");
    return false;
  }
  sticks.front()->ReleaseHold();
  return true;
}

}  // namespace engine
