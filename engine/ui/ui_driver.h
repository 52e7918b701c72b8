#pragma once
// Input for tests and the app's scripted runs, fed through the same paths as the platform's: taps and drags
// are queued pointer events that the next frame's step 1 applies and dispatches (hit testing included), so a
// covered or inactive button does not take a scripted tap either. Canvas coordinates are those of the top
// canvas.
//
//   UiDriver ui(world);
//   ui.Tap("/Canvas/Menu/Play");   // clicks during the next frame
//   ui.HoldJoystick({1, 0});       // the stick reads (1, 0) until ReleaseJoystick
//
// The driver keeps no pointers into the world between calls; it may be created per call.

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/pointer_event.h"

namespace engine {

class World;

class UiDriver {
 public:
  /// Finger ids the driver uses; the platform's fingers are small non-negative numbers.
  static constexpr std::int64_t kDriverPointer = 1'000'000;

  explicit UiDriver(World& world) : world_(world) {}

  /// Queues a press and release at the centre of the object's rectangle. False (error logged) when there is
  /// no such object or it has no RectTransform; a warning when something else would take the tap now.
  bool Tap(std::string_view path);
  /// Pointer events at canvas coordinates, applied at the next step 1.
  void Press(Vec2 canvasPoint, std::int64_t pointer = kDriverPointer);
  void Drag(Vec2 canvasPoint, std::int64_t pointer = kDriverPointer);
  void Release(Vec2 canvasPoint, std::int64_t pointer = kDriverPointer);
  void Cancel(std::int64_t pointer = kDriverPointer);

  /// Holds the scene's first joystick (active or not) in a direction, clamped to length 1, from now on; false
  /// (error logged) when the scene has none.
  bool HoldJoystick(Vec2 direction);
  bool ReleaseJoystick();

 private:
  void Queue(PointerPhase phase, Vec2 canvasPoint, std::int64_t pointer);
  World& world_;
};

}  // namespace engine
