#pragma once
// The root of a screen-space UI: a portrait reference resolution scaled to the window. Canvas units are
// reference pixels: origin at the bottom left of the window, y up, and the whole window spans Size().
//
// The scale factor matches the window's width (matchWidthOrHeight 0), its height (1), or a blend between them
// (averaged in log space, so 0.5 treats a window twice as wide and half as tall as the reference alike).

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas final : public Component {
 public:
  static constexpr const char* kTypeName = "Canvas";

  Vec2 referenceResolution{1080, 1920};  ///< canvas units the layout is designed for
  float matchWidthOrHeight = 0;          ///< 0 = match width, 1 = match height; clamped to [0, 1]
  int sortOrder = 0;  ///< canvases draw in increasing order; the higher one takes taps first

  /// Window pixels per canvas unit (1 while the window or reference is degenerate).
  [[nodiscard]] float ScaleFactor() const;
  /// The whole window in canvas units.
  [[nodiscard]] Vec2 Size() const;
  [[nodiscard]] Vec2 ScreenToCanvas(Vec2 screenPixels) const { return screenPixels / ScaleFactor(); }
  [[nodiscard]] Vec2 CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * ScaleFactor(); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
