#pragma once
// The on-screen joystick: a floating stick inside a touch region (this object's RectTransform). A press in
// the region shows the base (`background`) where the finger lands; dragging moves the knob (`handle`, placed
// relative to its anchors, so content centres it in the base). The direction is the drag offset divided by
// the base radius, clamped to length 1, and exactly zero while nothing presses the stick. One pointer owns
// the stick at a time; the others stay free for buttons.
//
// With no press, the keyboard (WASD and the arrows, normalised) and then the gamepad's left stick (outside a
// dead zone) give the direction, so the game plays on a desktop; a scripted hold (Hold) comes before both. A
// joystick that is disabled or on an inactive object reports zero and takes no touches.
//
// Directions are x right, y up, whatever the layout's rotation.

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class TypeRegistry;

class RectTransform;

class Joystick final : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "Joystick";

  Ref<RectTransform> background;  ///< the base; its width gives the radius
  Ref<RectTransform> handle;      ///< the knob
  float baseRadius = 150;         ///< canvas units, used when there is no background (or it has no width)
  float handleRange = 1;          ///< knob travel, in base radii
  bool hideAtRest = true;         ///< the base is hidden while the stick rests
  bool useKeyboard = true;
  bool useGamepad = true;
  float gamepadDeadZone = 0.15f;  ///< stick length below which the gamepad counts as resting, 0..1

  /// The stick's direction now: length at most 1, zero at rest.
  [[nodiscard]] Vec2 Direction() const;
  [[nodiscard]] float Horizontal() const { return Direction().x; }
  [[nodiscard]] float Vertical() const { return Direction().y; }
  /// A pointer owns the stick.
  [[nodiscard]] bool IsHeld() const { return owner_.has_value(); }
  [[nodiscard]] std::optional<std::int64_t> OwnerPointer() const { return owner_; }
  /// Base radius in canvas units.
  [[nodiscard]] float Radius() const;

  /// A scripted hold (tests, --script): the direction, clamped to length 1, until ReleaseHold.
  void Hold(Vec2 direction);
  void ReleaseHold();

  // Driven by the UI system with window pixels. BeginDrag returns false when another pointer owns the stick.
  bool BeginDrag(std::int64_t pointer, Vec2 screenPixels);
  void Drag(std::int64_t pointer, Vec2 screenPixels);
  void EndDrag(std::int64_t pointer);

  void OnCreate() override;
  void OnDisable() override;

 private:
  [[nodiscard]] Vec2 InputDirection() const;
  [[nodiscard]] float ScaleFactor() const;
  void ShowKnob(Vec2 direction);
  void Rest();

  std::optional<std::int64_t> owner_;
  Vec2 pressScreen_{0};  ///< window pixels where the owning pointer went down
  Vec2 touchDirection_{0};
  std::optional<Vec2> held_;
  Vec2 restPosition_{0};  ///< the base's anchored position in content
};

}  // namespace engine
