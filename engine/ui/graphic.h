#pragma once
// The base of everything the UI draws (images, labels): a colour and whether taps stop at it. The element's
// geometry is the RectTransform on the same object; without one the graphic is neither drawn nor hit.

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object_id.h"

namespace engine {

class TypeRegistry;

class Button;
class RectTransform;

class Graphic : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "Graphic";

  Color color{};  ///< tint of the whole element (white leaves the sprite's own colours)
  bool raycastTarget =
      true;  ///< taps and presses stop at this element (and go to the Button or Joystick above it)

  [[nodiscard]] RectTransform* Rect() const;
  /// `color` times the tint of the button that shows its pressed look on this graphic.
  [[nodiscard]] Color DrawColor() const;
  /// The button whose pressed look this graphic shows (set by the button).
  void SetTintSource(Button* button);

  /// What the renderer draws for it: the UI's graphics are a closed set.
  enum class Kind { Image, Text, RichText };
  [[nodiscard]] Kind GetKind() const { return kind_; }

 protected:
  explicit Graphic(Kind kind) : kind_(kind) {}

 private:
  Kind kind_;
  ObjectId tintSource_;  ///< a Button; held by id as Button is not complete here
};

}  // namespace engine
