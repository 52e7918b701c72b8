/*
 * Turns an image's fill settings into the shape to draw: a trimmed rectangle for straight fills, a
 * start angle and signed extent for radial ones. Both scale with fillAmount_, and the trimming
 * works on a copy, so the layout rectangle is unchanged.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Image::SetFillAmount(float amount) {
  fillAmount_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

UiRect Image::FilledRect() const {
  const RectTransform* rect = Rect();
  UiRect r = rect != nullptr ? rect->Rect() : UiRect{};
  const Vec2 size = r.Size();
  switch (fillMethod) {
    case FillMethod::Horizontal:
      // At 0.25, a rectangle from x -50 to 50 keeps -50 to -25, or 25 to 50 with Right. Any origin
      // other than Right fills from the left.
      if (fillOrigin == FillOrigin::Right)
        r.min.x = r.max.x - size.x * fillAmount_;
      else
        r.max.x = r.min.x + size.x * fillAmount_;
      break;
    case FillMethod::Vertical:
      if (fillOrigin == FillOrigin::Top)
        r.min.y = r.max.y - size.y * fillAmount_;
      else
        r.max.y = r.min.y + size.y * fillAmount_;
      break;
    case FillMethod::None:
    case FillMethod::Radial:
      break;
  }
  return r;
}

std::pair<float, float> Image::RadialSweep() const {
  float start = 270;  // Bottom
  switch (fillOrigin) {
    case FillOrigin::Right:
      start = 0;
      break;
    case FillOrigin::Top:
      start = 90;
      break;
    case FillOrigin::Left:
      start = 180;
      break;
    case FillOrigin::Bottom:
      start = 270;
      break;
  }
  // Top at 0.25 clockwise gives {90, -90}: from straight up round to the right.
  const float extent = 360.0f * fillAmount_;
  return {start, fillClockwise ? -extent : extent};
}

void Image::Register(TypeRegistry& r) {
  r.Register<Image>("Image")
      .Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("fillAmount", &Image::fillAmount_);
}

}  // namespace engine
