#pragma once
// SDL's events into the engine's input layer: the mouse's left button, touch fingers (several at once), the
// keys the engine names, and the first game controller's left stick, all queued on the world's InputSystem
// for the next frame-loop step 1. Positions become window pixels with the origin at the bottom left (the
// drawable's pixels, so high-DPI displays and the renderer agree). Mouse events SDL synthesises from touches
// are dropped: the fingers already arrived as themselves.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class InputSystem;

class SdlInput {
 public:
  static constexpr float kStickRange = 32767.0f;  ///< SDL's axis value at full tilt

  struct Pump {
    bool quit = false;     ///< the window was closed (or the system asked the game to quit)
    bool resized = false;  ///< the drawable size may have changed
  };

  SdlInput();
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// Takes every pending SDL event. `windowSize` in points and `drawableSize` in pixels map mouse
  /// coordinates.
  Pump PollEvents(InputSystem& input, Vec2 windowSize, Vec2 drawableSize);
  /// One event (PollEvents calls it; tests push events and call it too).
  void Handle(const SDL_Event& event, InputSystem& input, Vec2 windowSize, Vec2 drawableSize, Pump& pump);

  /// The engine's key for an SDL scancode, if the engine names it.
  [[nodiscard]] static std::optional<Key> MapScancode(int scancode);

 private:
  void OpenController(int deviceIndex);
  void CloseController(std::int32_t instanceId, InputSystem& input);

  std::vector<_SDL_GameController*> controllers_;
  Vec2 stick_{0};  ///< x right, y up, -1..1
  bool mouseDown_ = false;
};

}  // namespace engine
