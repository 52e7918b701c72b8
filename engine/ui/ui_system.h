#pragma once
// The UI of one world: its canvases, draw order, hit testing, pointer dispatch to buttons and joysticks
// (frame-loop step 1, right after the input system has applied this frame's events), the conversions between
// world, window and canvas coordinates, and the observers the trace subscribes to.
//
// Draw order is the hierarchy: screen-space canvases by sortOrder (then by when they were enabled), and
// within a canvas parents before children, children in order; later draws on top. World-space canvases draw
// before all of them (the renderer orders them by distance). A press goes to the topmost active, enabled
// Graphic with raycastTarget (or joystick region) under it on a screen-space canvas, and from there to the
// nearest Button or Joystick at or above it; an element with neither above it swallows the press.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math.h"
#include "engine/core/object_id.h"
#include "engine/input/pointer_event.h"
#include "engine/ui/ui_observer.h"

namespace engine {

class Button;
class Canvas;
enum class CanvasRenderMode;
class Component;
class Graphic;
class InputSystem;
class OffScreenIndicator;
class SceneObject;
class TextLabel;

class UiSystem final : public EngineSystem {
 public:
  explicit UiSystem(World& world);

  [[nodiscard]] static UiSystem& Of(World& world);

  // ---- canvases ------------------------------------------------------------------------------------------
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  /// Enabled canvases of both modes by sortOrder (then by when they were enabled).
  [[nodiscard]] std::vector<Canvas*> Canvases() const;
  /// Enabled canvases of one mode, in the same order.
  [[nodiscard]] std::vector<Canvas*> Canvases(CanvasRenderMode mode) const;
  /// The same into `out` (cleared first), which keeps its capacity from frame to frame.
  void CollectCanvases(CanvasRenderMode mode, std::vector<Canvas*>& out) const;
  /// The screen-space canvas drawn last (taps reach it first); its units are the ones conversions use.
  /// nullptr without one.
  [[nodiscard]] Canvas* TopCanvas() const;

  // ---- indicators -----------------------------------------------------------------------------------------
  void AddIndicator(OffScreenIndicator& indicator);
  void RemoveIndicator(OffScreenIndicator& indicator);
  /// Enabled off-screen indicators, in the order they were enabled.
  [[nodiscard]] const std::vector<OffScreenIndicator*>& Indicators() const { return indicators_; }

  // ---- drawing and hit testing ---------------------------------------------------------------------------
  /// Every graphic of the screen-space canvases, back to front: enabled, on an active object, with a
  /// RectTransform, under a canvas.
  [[nodiscard]] std::vector<Graphic*> DrawList() const;
  /// The graphics of one canvas (of either mode), back to front, by the same rules.
  [[nodiscard]] std::vector<Graphic*> DrawList(const Canvas& canvas) const;
  /// The same appended to `out`.
  static void AppendDrawList(const Canvas& canvas, std::vector<Graphic*>& out);
  struct Hit {
    SceneObject* object = nullptr;  ///< what the press stopped at
    Component* handler = nullptr;   ///< the Button or Joystick that takes it, or nullptr (swallowed)
  };
  [[nodiscard]] Hit HitTest(Vec2 screenPixels) const;

  // ---- conversions ----------------------------------------------------------------------------------------
  /// A world point in window pixels through the live camera; none without a live camera or behind it.
  [[nodiscard]] std::optional<Vec2> WorldToScreen(const Vec3& world) const;
  [[nodiscard]] std::optional<Vec2> WorldToCanvas(const Vec3& world) const;
  /// Through the top canvas (pixels stay pixels without one).
  [[nodiscard]] Vec2 ScreenToCanvas(Vec2 screenPixels) const;
  [[nodiscard]] Vec2 CanvasToScreen(Vec2 canvasPoint) const;

  // ---- observers ----------------------------------------------------------------------------------------
  void AddObserver(UiObserver* observer);
  void RemoveObserver(UiObserver* observer);
  void NotifyTextChanged(const TextLabel& label);
  void NotifyButtonTapped(const Button& button, const std::string& path);
  void NotifyButtonCall(const Button& button, const std::string& path, const std::string& call);

  void OnInput() override;
  void OnSceneUnloaded() override;

 private:
  struct Capture {
    ObjectId handler;
    bool joystick = false;
  };
  void Dispatch(const PointerEvent& e);
  [[nodiscard]] Component* HandlerAt(Vec2 screenPixels) const { return HitTest(screenPixels).handler; }

  InputSystem& input_;
  std::vector<ObjectId> canvases_;  ///< in the order they were enabled
  std::vector<OffScreenIndicator*> indicators_;
  std::unordered_map<std::int64_t, Capture> captures_;
  std::vector<UiObserver*> observers_;
};

}  // namespace engine
