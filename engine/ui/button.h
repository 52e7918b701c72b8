#pragma once
// A button: a press on it shows its pressed look (a tint on its target graphic) while the pointer stays over
// it, and a release over it clicks: every entry of `onClick` is called through the type registry, in order.
// The UI system feeds it pointer events in frame-loop step 1; its hit area is the Graphic that taps stop at
// (its own image, or a child's). A button that is not interactable takes presses but never clicks.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/button_call.h"

namespace engine {

class TypeRegistry;

class Graphic;

class Button final : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "Button";

  std::vector<ButtonCall> onClick;
  Ref<Graphic> targetGraphic;  ///< shows the pressed look; the Graphic on this object when left empty
  bool interactable = true;
  Color normalTint{1, 1, 1, 1};
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  /// Held down by a pointer that is over it now.
  [[nodiscard]] bool IsPressed() const { return pressedBy_.has_value() && pointerOver_; }
  [[nodiscard]] Color CurrentTint() const;

  /// Calls every binding now (what a click does), reporting the tap and each call to the UI observers.
  void Click();

  // Driven by the UI system.
  void PointerDown(std::int64_t pointer);
  void PointerOver(std::int64_t pointer, bool over);
  /// Ends the press; true when it was a click (released over the button by the pointer that pressed it).
  bool PointerUp(std::int64_t pointer, bool over);
  void CancelPress() { pressedBy_.reset(); }

  void OnCreate() override;
  void OnDisable() override { CancelPress(); }

 private:
  std::optional<std::int64_t> pressedBy_;
  bool pointerOver_ = false;
};

}  // namespace engine
