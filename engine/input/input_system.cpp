/*
 * Collects input events in one queue for each kind and applies them together in OnInput, which
 * turns them into held state and one-frame edges. The listener sees the raw batch first; then
 * keys, sticks, focus and pointers are drained in that order. The key queries read arrays that
 * change only in OnInput, so answers stay the same between two calls.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

InputSystem& InputSystem::Of(World& world) { return world.System<InputSystem>(); }

void InputSystem::QueueKey(Key key, bool down) {
  if (!Valid(key)) return;
  queuedKeys_.push_back({key, down});
}

void InputSystem::QueueGamepadStick(Vec2 stick) {
  // A NaN would pass through the clamp, so a non-finite stick counts as centred.
  if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) stick = Vec2(0);
  queuedSticks_.push_back(glm::clamp(stick, Vec2(-1), Vec2(1)));
}

bool InputSystem::IsKeyHeld(Key key) const { return Valid(key) && keyHeld_[static_cast<std::size_t>(key)]; }
bool InputSystem::WasKeyPressed(Key key) const {
  return Valid(key) && keyPressed_[static_cast<std::size_t>(key)];
}
bool InputSystem::WasKeyReleased(Key key) const {
  return Valid(key) && keyReleased_[static_cast<std::size_t>(key)];
}

void InputSystem::OnInput() {
  if (listener_ != nullptr &&
      !(queuedPointers_.empty() && queuedKeys_.empty() && queuedSticks_.empty() && queuedFocus_.empty())) {
    // The batch holds references to the queues, so this call must come before they are emptied,
    // and a listener that keeps events must copy them.
    listener_->OnInputApplied({queuedPointers_, queuedKeys_, queuedSticks_, queuedFocus_});
  }
  keyPressed_.fill(false);
  keyReleased_.fill(false);
  for (const KeyChange& k : queuedKeys_) {
    const auto i = static_cast<std::size_t>(k.key);
    // Edges are judged against the held state: a repeated down gives no second press, while down
    // and up in one batch set both pressed and released and leave the key up.
    if (k.down && !keyHeld_[i]) keyPressed_[i] = true;
    if (!k.down && keyHeld_[i]) keyReleased_[i] = true;
    keyHeld_[i] = k.down;
  }
  queuedKeys_.clear();
  if (!queuedSticks_.empty()) gamepadStick_ = queuedSticks_.back();
  queuedSticks_.clear();
  focusLost_ = false;
  for (const bool focused : queuedFocus_) {
    // Losing and regaining focus within one batch still sets focusLost_, though focused_ ends
    // true.
    if (focused_ && !focused) focusLost_ = true;
    focused_ = focused;
  }
  queuedFocus_.clear();

  frameEvents_.clear();
  frameEvents_.swap(queuedPointers_);
  for (PointerEvent& e : frameEvents_) {
    if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y)) e.position = Vec2(0);
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Pointer& p) { return p.id == e.pointerId; });
    switch (e.phase) {
      case PointerPhase::Down:
        // A second Down for a held id only moves it, so held_ has one entry for each id.
        if (it == held_.end())
          held_.push_back({e.pointerId, e.position});
        else
          it->position = e.position;
        break;
      case PointerPhase::Move:
        if (it != held_.end()) it->position = e.position;
        break;
      case PointerPhase::Up:
      case PointerPhase::Cancel:
        if (it != held_.end()) held_.erase(it);
        break;
    }
  }
}

}  // namespace engine
