#pragma once
// The root of a UI: a screen-space canvas covers the window, a world-space one is a flat panel in the world
// (the health bar over a character).
//
// Screen space: a portrait reference resolution scaled to the window. Canvas units are reference pixels:
// origin at the bottom left of the window, y up, and the whole window spans Size(). The scale factor matches
// the window's width (matchWidthOrHeight 0), its height (1), or a blend between them (averaged in log space,
// so 0.5 treats a window twice as wide and half as tall as the reference alike).
//
// World space: the canvas rectangle is `referenceResolution` canvas units, centred on the object's position
// in its local x-y plane (x right, y up); one canvas unit is one metre times the object's world scale, so
// content gives such a canvas a small scale (0.01: a 100-unit bar is 1 m). Its children lay out exactly as
// on a screen canvas. It is drawn under the screen canvases, is never the top canvas and never takes taps.

#include <array>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"

namespace engine {

class TypeRegistry;

enum class CanvasRenderMode { ScreenSpace, WorldSpace };

template <>
struct EnumNames<CanvasRenderMode> {
  static constexpr std::array<std::pair<CanvasRenderMode, const char*>, 2> kNames{
      {{CanvasRenderMode::ScreenSpace, "ScreenSpace"}, {CanvasRenderMode::WorldSpace, "WorldSpace"}}};
};

class Canvas final : public Component {
 public:
  static constexpr const char* kTypeName = "Canvas";

  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
  Vec2 referenceResolution{1080, 1920};  ///< canvas units the layout is designed for (world space: its size)
  float matchWidthOrHeight = 0;          ///< 0 = match width, 1 = match height; clamped to [0, 1]
  /// The reference rectangle always fits the window whole (the smaller of the width and height scales, in
  /// place of matchWidthOrHeight): a layout made inside it stays on screen at any shape, landscape included.
  bool expand = false;
  int sortOrder = 0;  ///< screen canvases draw in increasing order; the higher one takes taps first

  [[nodiscard]] bool IsWorldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }

  /// Window pixels per canvas unit (1 while the window or reference is degenerate, and for world space,
  /// which has no fixed size on screen).
  [[nodiscard]] float ScaleFactor() const;
  /// The whole canvas rectangle in canvas units: the window (screen space) or the reference resolution
  /// (world space; a negative or non-finite side counts as 0).
  [[nodiscard]] Vec2 Size() const;
  [[nodiscard]] Vec2 ScreenToCanvas(Vec2 screenPixels) const { return screenPixels / ScaleFactor(); }
  [[nodiscard]] Vec2 CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * ScaleFactor(); }
  /// World space: the map from canvas units (origin at the rectangle's bottom left) to the world, through
  /// the object's live transform. Screen space: identity.
  [[nodiscard]] Mat4 CanvasToWorld() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeRegistry& r);
};

}  // namespace engine
