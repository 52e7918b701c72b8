#pragma once
// Input state of one world: pointers (mouse and fingers), keys and the gamepad's left stick. The platform (or
// a test, or a script) queues events at any time; they take effect together in frame-loop step 1 (OnInput),
// so a whole frame sees one consistent state. The UI system reads this frame's pointer events right after.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math.h"
#include "engine/input/key.h"
#include "engine/input/pointer_event.h"

namespace engine {

class SceneObject;

class InputSystem final : public EngineSystem {
 public:
  struct Pointer {
    std::int64_t id = kMousePointer;
    Vec2 position{0};  ///< window pixels, bottom-left origin
  };
  struct KeyChange {
    Key key = Key::W;
    bool down = false;
  };
  /// What one step 1 applies: the events queued since the last, each kind in the order it was queued.
  struct Batch {
    const std::vector<PointerEvent>& pointers;
    const std::vector<KeyChange>& keys;
    const std::vector<Vec2>& sticks;
    const std::vector<bool>& focus;
  };
  /// Sees everything the world takes as input (a replay recorder): each step 1's events before they apply,
  /// and scripted joystick holds, which act at once.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnInputApplied(const Batch& batch) = 0;
    /// `direction` none: the hold was released.
    virtual void OnJoystickHold(const SceneObject& joystick, std::optional<Vec2> direction) = 0;
  };

  explicit InputSystem(World& world) : EngineSystem(world) {}

  /// The world's input system (created on first use).
  [[nodiscard]] static InputSystem& Of(World& world);

  // ---- feeding (platform, tests, scripted runs); applied at the next step 1
  // ------------------------------------
  void QueuePointer(const PointerEvent& event) { queuedPointers_.push_back(event); }
  void QueueKey(Key key, bool down);
  /// The gamepad's left stick, x right and y up, each in [-1, 1] (values outside are clamped).
  void QueueGamepadStick(Vec2 stick);
  /// The window gained or lost the player's attention (focus lost, minimised, sent to the background).
  void QueueFocus(bool focused) { queuedFocus_.push_back(focused); }

  /// One listener at a time; nullptr removes it. It must outlive its registration.
  void SetListener(Listener* listener) { listener_ = listener; }
  /// Joysticks report their scripted holds here, for the listener.
  void NoteJoystickHold(const SceneObject& joystick, std::optional<Vec2> direction) {
    if (listener_ != nullptr) listener_->OnJoystickHold(joystick, direction);
  }

  // ---- state of this frame -------------------------------------------------------------------------------
  /// Pointer events applied this frame, in the order they were queued.
  [[nodiscard]] const std::vector<PointerEvent>& FrameEvents() const { return frameEvents_; }
  /// Pointers held down now, in the order they went down.
  [[nodiscard]] const std::vector<Pointer>& HeldPointers() const { return held_; }
  [[nodiscard]] bool IsKeyHeld(Key key) const;
  /// Went down (or up) during this frame's step 1.
  [[nodiscard]] bool WasKeyPressed(Key key) const;
  [[nodiscard]] bool WasKeyReleased(Key key) const;
  /// The left stick as last reported, without a dead zone (the joystick applies one).
  [[nodiscard]] Vec2 GamepadStick() const { return gamepadStick_; }
  /// The window has the player's attention; true until the platform says otherwise.
  [[nodiscard]] bool HasFocus() const { return focused_; }
  /// The window lost it during this frame's step 1 (a game pauses itself then).
  [[nodiscard]] bool FocusLost() const { return focusLost_; }

  void OnInput() override;

 private:
  [[nodiscard]] static bool Valid(Key key) { return static_cast<int>(key) < kKeyCount; }

  std::vector<PointerEvent> queuedPointers_;
  std::vector<KeyChange> queuedKeys_;
  std::vector<Vec2> queuedSticks_;
  std::vector<bool> queuedFocus_;

  std::vector<PointerEvent> frameEvents_;
  std::vector<Pointer> held_;
  std::array<bool, kKeyCount> keyHeld_{};
  std::array<bool, kKeyCount> keyPressed_{};
  std::array<bool, kKeyCount> keyReleased_{};
  Vec2 gamepadStick_{0};
  bool focused_ = true;
  bool focusLost_ = false;
  Listener* listener_ = nullptr;
};

}  // namespace engine
