#include "engine/ui/ui_types.h"

#include "engine/core/type_registry.h"
#include "engine/scene/content.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/off_screen_indicator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/sprite_recipe.h"
#include "engine/ui/text_label.h"

namespace engine {

void RegisterUiTypes(TypeRegistry& r) {
  Content::RegisterAssetKind<Sprite>("sprite", &SpriteRecipe::Load, "sprites");

  r.Register<Canvas>("Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortOrder", &Canvas::sortOrder);
  r.Register<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
  r.Register<Graphic>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget);
  r.Register<Image>("Image")
      .Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("fillAmount", &Image::fillAmount_);
  r.Register<TextLabel>("TextLabel")
      .Base<Graphic>()
      .Field("text", &TextLabel::text_)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("alignment", &TextLabel::alignment);
  r.Register<RichTextLabel>("RichTextLabel").Base<TextLabel>().Field("sprites", &RichTextLabel::sprites);
  r.Register<Button>("Button")
      .Field("onClick", &Button::onClick)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("interactable", &Button::interactable)
      .Field("normalTint", &Button::normalTint)
      .Field("pressedTint", &Button::pressedTint)
      .Field("disabledTint", &Button::disabledTint)
      .Operation("Click", &Button::Click);
  r.Register<Joystick>("Joystick")
      .Field("background", &Joystick::background)
      .Field("handle", &Joystick::handle)
      .Field("baseRadius", &Joystick::baseRadius)
      .Field("handleRange", &Joystick::handleRange)
      .Field("hideAtRest", &Joystick::hideAtRest)
      .Field("useKeyboard", &Joystick::useKeyboard)
      .Field("useGamepad", &Joystick::useGamepad)
      .Field("gamepadDeadZone", &Joystick::gamepadDeadZone);
  r.Register<OffScreenIndicator>("OffScreenIndicator")
      .Field("arrowSprite", &OffScreenIndicator::arrowSprite)
      .Field("color", &OffScreenIndicator::color)
      .Field("arrowSize", &OffScreenIndicator::arrowSize)
      .Field("edgeMargin", &OffScreenIndicator::edgeMargin)
      .Field("worldOffset", &OffScreenIndicator::worldOffset);
}

}  // namespace engine
