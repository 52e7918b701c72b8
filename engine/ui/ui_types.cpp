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
  // A recipe is read at load and painted when first drawn, or ahead of that by the content's deferred work.
  Content::RegisterAssetKind<Sprite>("sprite", &SpriteRecipe::Load, "sprites",
                                     [](const Sprite& sprite) { (void)sprite.Pixels(); });

  Canvas::Register(r);
  RectTransform::Register(r);
  Graphic::Register(r);
  Image::Register(r);
  TextLabel::Register(r);
  RichTextLabel::Register(r);
  Button::Register(r);
  Joystick::Register(r);
  OffScreenIndicator::Register(r);
}

}  // namespace engine
