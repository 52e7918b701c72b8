#pragma once
// The layout of a UI element inside its parent's rectangle, in canvas units.
//
// The anchors are two points given as fractions of the parent rectangle (min bottom left, max top right).
// Where they meet, the element has the size `sizeDelta`; where they span part of the parent, the element
// stretches with it and `sizeDelta` is added to the span. The pivot is a fraction of the element's own
// rectangle; `anchoredPosition` places the pivot relative to the anchors' reference point (the point of the
// anchor rectangle at the pivot's fraction). Local scale (x, y) and rotation about z come from the object's
// Transform, about the pivot.
//
// The parent rectangle is the nearest ancestor's RectTransform, or the whole canvas when the nearest is a
// Canvas (objects with neither are passed through). The layout is computed on demand, so it always follows
// the live fields, the hierarchy and the window size.
//
// The window-pixel queries below are for screen-space canvases. Under a world-space canvas the element has
// no fixed place on screen: the Screen* corners, rect, pivot and centre give canvas units (scale 1), it
// contains no window point and cannot be moved to one; WorldCorners() says where it lies.

#include <array>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class TypeRegistry;

class Canvas;
using Mat3 = glm::mat3;

class RectTransform final : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "RectTransform";

  Vec2 anchorMin{0.5f, 0.5f};   ///< fraction of the parent rectangle
  Vec2 anchorMax{0.5f, 0.5f};   ///< fraction of the parent rectangle
  Vec2 pivot{0.5f, 0.5f};       ///< fraction of this rectangle
  Vec2 anchoredPosition{0, 0};  ///< canvas units, pivot from the anchors' reference point
  Vec2 sizeDelta{100, 100};     ///< canvas units, size minus the anchors' span

  /// Where an element lies: its rectangle about the pivot and the map from that space to canvas units.
  struct Layout {
    Mat3 localToCanvas{1};
    UiRect rect;                     ///< own rectangle, pivot at the origin
    const Canvas* canvas = nullptr;  ///< nullptr when the element is not under a canvas
  };
  [[nodiscard]] Layout ComputeLayout() const;

  /// Own rectangle in its own units, pivot at the origin.
  [[nodiscard]] UiRect Rect() const { return ComputeLayout().rect; }
  [[nodiscard]] Vec2 Size() const { return Rect().Size(); }
  [[nodiscard]] const Canvas* GetCanvas() const { return ComputeLayout().canvas; }
  /// Corners in canvas units: bottom left, top left, top right, bottom right (rotation and scale applied).
  [[nodiscard]] std::array<Vec2, 4> CanvasCorners() const;
  [[nodiscard]] std::array<Vec2, 4> ScreenCorners() const;
  /// Under a world-space canvas: the corners in the world, in the same order; none under a screen canvas or
  /// none at all.
  [[nodiscard]] std::optional<std::array<Vec3, 4>> WorldCorners() const;
  /// The bounding box of the corners, in canvas units or window pixels.
  [[nodiscard]] UiRect CanvasRect() const;
  [[nodiscard]] UiRect ScreenRect() const;
  /// The pivot's place in canvas units and window pixels.
  [[nodiscard]] Vec2 CanvasPivot() const;
  [[nodiscard]] Vec2 ScreenPivot() const;
  /// The centre of the rectangle in window pixels (where a scripted tap lands).
  [[nodiscard]] Vec2 ScreenCenter() const;
  /// A window point in this element's own units (pivot at the origin); none when the element is degenerate.
  [[nodiscard]] std::optional<Vec2> ScreenToLocal(Vec2 screenPixels) const;
  [[nodiscard]] bool ContainsScreenPoint(Vec2 screenPixels) const;
  /// Sets anchoredPosition so that the pivot lands on a window point (the floating joystick's base).
  void MovePivotToScreenPoint(Vec2 screenPixels);

  /// Rotation about z from the object's Transform, degrees counter-clockwise.
  [[nodiscard]] float ZRotation() const;

 private:
  /// The parent's layout (or the canvas) this element is placed in.
  [[nodiscard]] Layout ParentLayout() const;
};

[[nodiscard]] inline Vec2 TransformPoint(const Mat3& m, Vec2 p) {
  const Vec3 r = m * Vec3(p, 1);
  return {r.x, r.y};
}

}  // namespace engine
