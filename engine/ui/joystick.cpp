/*
 * Turns touches, a scripted hold, keys or a gamepad stick into one direction, and moves the base
 * and knob for touches and holds. BeginDrag gives the stick to one pointer, Drag updates
 * touchDirection_ for that pointer only, and EndDrag frees it. A hold set in the meantime waits in
 * held_ and takes over when the pointer lets go. Keys and gamepad are polled inside Direction and
 * do not move the knob.
 */
#include "engine/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

Vec2 ClampLength(Vec2 v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return Vec2(0);
  const float len = glm::length(v);
  return len > 1 ? v / len : v;
}

}  // namespace

void Joystick::OnCreate() {
  // The rest position must be read before Rest runs, because Rest writes it back to the base.
  if (RectTransform* bg = background.Get()) restPosition_ = bg->anchoredPosition;
  Rest();
}

void Joystick::OnDisable() {
  // held_ is kept, so a scripted hold applies again once the joystick is enabled.
  owner_.reset();
  touchDirection_ = Vec2(0);
}

float Joystick::ScaleFactor() const {
  const RectTransform* region = Object().GetComponent<RectTransform>();
  const Canvas* canvas = region != nullptr ? region->GetCanvas() : nullptr;
  return canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
}

float Joystick::Radius() const {
  const RectTransform* bg = background.Get();
  // A base 300 units wide gives 150. The small floor below keeps Drag from dividing by zero.
  const float fromBase = bg != nullptr ? bg->Size().x * 0.5f : 0.0f;
  const float r = fromBase > 0 ? fromBase : baseRadius;
  return std::isfinite(r) && r > 1e-3f ? r : 1e-3f;
}

Vec2 Joystick::Direction() const {
  if (!IsActiveAndEnabled()) return Vec2(0);
  // An owning pointer masks a hold even while it has not moved and its direction is still zero.
  if (owner_.has_value()) return touchDirection_;
  if (held_.has_value()) return *held_;
  return InputDirection();
}

Vec2 Joystick::InputDirection() const {
  const InputSystem* input = GetWorld().FindSystem<InputSystem>();
  if (input == nullptr) return Vec2(0);
  if (useKeyboard) {
    Vec2 keys{0};
    if (input->IsKeyHeld(Key::D) || input->IsKeyHeld(Key::Right)) keys.x += 1;
    if (input->IsKeyHeld(Key::A) || input->IsKeyHeld(Key::Left)) keys.x -= 1;
    if (input->IsKeyHeld(Key::W) || input->IsKeyHeld(Key::Up)) keys.y += 1;
    if (input->IsKeyHeld(Key::S) || input->IsKeyHeld(Key::Down)) keys.y -= 1;
    // Opposite keys cancel out and fall through to the gamepad; W with D gives about (0.71, 0.71),
    // so diagonals are no longer than straight directions.
    if (keys != Vec2(0)) return glm::normalize(keys);
  }
  if (useGamepad) {
    const Vec2 stick = ClampLength(input->GamepadStick());
    const float len = glm::length(stick);
    // With a dead zone of 0.15, a stick length of 0.575 becomes (0.575 - 0.15) / 0.85 = 0.5. The
    // strict comparison below also rules out dividing by a zero length.
    const float dead = std::isfinite(gamepadDeadZone) ? std::clamp(gamepadDeadZone, 0.0f, 0.99f) : 0.0f;
    if (len > dead)
      return stick / len * ((len - dead) / (1 - dead));  // rescaled so the dead zone's edge is 0
  }
  return Vec2(0);
}

void Joystick::Hold(Vec2 direction) {
  held_ = ClampLength(direction);
  if (!owner_.has_value()) ShowKnob(*held_);
  if (InputSystem* input = GetWorld().FindSystem<InputSystem>()) input->NoteJoystickHold(Object(), held_);
}

void Joystick::ReleaseHold() {
  held_.reset();
  if (!owner_.has_value()) Rest();
  if (InputSystem* input = GetWorld().FindSystem<InputSystem>()) input->NoteJoystickHold(Object(), held_);
}

bool Joystick::BeginDrag(std::int64_t pointer, Vec2 screenPixels) {
  if (!IsActiveAndEnabled() || owner_.has_value()) return false;
  owner_ = pointer;
  pressScreen_ = screenPixels;
  touchDirection_ = Vec2(0);
  if (RectTransform* bg = background.Get()) {
    bg->Object().SetActive(true);
    bg->MovePivotToScreenPoint(screenPixels);
  }
  ShowKnob(Vec2(0));
  return true;
}

void Joystick::Drag(std::int64_t pointer, Vec2 screenPixels) {
  if (owner_ != pointer) return;
  // Pixels become canvas units before the radius divides them: at scale 2 and radius 150, a
  // 150-pixel drag is 75 units, so the direction has length 0.5.
  const Vec2 offset = (screenPixels - pressScreen_) / ScaleFactor();
  touchDirection_ = ClampLength(offset / Radius());
  ShowKnob(touchDirection_);
}

void Joystick::EndDrag(std::int64_t pointer) {
  if (owner_ != pointer) return;
  // Ownership is cleared first, since ShowKnob puts the base back at its rest position only when
  // no pointer owns the stick.
  owner_.reset();
  touchDirection_ = Vec2(0);
  if (held_.has_value())
    ShowKnob(*held_);
  else
    Rest();
}

void Joystick::ShowKnob(Vec2 direction) {
  if (RectTransform* bg = background.Get()) {
    if (!owner_.has_value()) bg->anchoredPosition = restPosition_;
    bg->Object().SetActive(true);
  }
  if (RectTransform* knob = handle.Get()) knob->anchoredPosition = direction * Radius() * handleRange;
}

void Joystick::Rest() {
  if (RectTransform* bg = background.Get()) {
    bg->anchoredPosition = restPosition_;
    // When the base is the joystick's own object, hiding it would deactivate the joystick too, and
    // BeginDrag would then refuse every press.
    if (hideAtRest && &bg->Object() != &Object()) bg->Object().SetActive(false);
  }
  if (RectTransform* knob = handle.Get()) knob->anchoredPosition = Vec2(0);
}

void Joystick::Register(TypeRegistry& r) {
  r.Register<Joystick>("Joystick")
      .Field("background", &Joystick::background)
      .Field("handle", &Joystick::handle)
      .Field("baseRadius", &Joystick::baseRadius)
      .Field("handleRange", &Joystick::handleRange)
      .Field("hideAtRest", &Joystick::hideAtRest)
      .Field("useKeyboard", &Joystick::useKeyboard)
      .Field("useGamepad", &Joystick::useGamepad)
      .Field("gamepadDeadZone", &Joystick::gamepadDeadZone);
}

}  // namespace engine
