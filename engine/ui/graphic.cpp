/*
 * Computes a graphic's draw colour from its own colour and the current tint of the button linked
 * to it, which is looked up by id on each call.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* Graphic::Rect() const { return Object().GetComponent<RectTransform>(); }

void Graphic::SetTintSource(Button* button) { tintSource_ = button != nullptr ? button->Id() : ObjectId{}; }

Color Graphic::DrawColor() const {
  const auto* button = dynamic_cast<const Button*>(ResolveObject(tintSource_));
  // The link must hold both ways: once the button's targetGraphic names another graphic, this one
  // draws in its plain colour.
  if (button == nullptr || button->targetGraphic.Get() != this) return color;
  const Color t = button->CurrentTint();
  return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
}

void Graphic::Register(TypeRegistry& r) {
  r.Register<Graphic>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
