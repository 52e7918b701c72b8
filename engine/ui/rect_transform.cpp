/*
 * Turns anchors, pivot, offsets and the Transform's local scale and rotation into a rectangle plus
 * a 2D matrix to canvas units. ComputeLayout() and ParentLayout() gather the RectTransforms up to
 * the nearest canvas, and Compose() folds that chain from the top down. The position and hit
 * queries start from one of these two layouts, multiplying by the canvas scale to reach window
 * pixels, or dividing by it and inverting the matrix to come back. No layout is cached, so each
 * query walks the hierarchy again.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

Mat3 Translation(Vec2 t) {
  Mat3 m(1);
  // glm matrices are indexed by column, so m[2] is the translation column.
  m[2] = Vec3(t, 1);
  return m;
}

Mat3 RotationScale(float degrees, Vec2 scale) {
  const float r = degrees * kDeg2Rad;
  const float c = std::cos(r), s = std::sin(r);
  Mat3 m(1);
  // The columns are the scaled x and y axes after the turn, so scale acts before rotation.
  m[0] = Vec3(c * scale.x, s * scale.x, 0);
  m[1] = Vec3(-s * scale.y, c * scale.y, 0);
  return m;
}

/// The layout of a canvas root: its rectangle is the whole window in canvas units.
RectTransform::Layout CanvasLayout(const Canvas& canvas) {
  RectTransform::Layout l;
  l.rect = {Vec2(0), canvas.Size()};
  l.canvas = &canvas;
  return l;
}

/// Walks up from `start`: the RectTransforms on the way (nearest first) and the canvas that ends the walk.
const Canvas* CollectChain(const Transform* start, std::vector<const RectTransform*>& chain) {
  for (const Transform* t = start; t != nullptr; t = t->Parent()) {
    const SceneObject& o = t->Owner();
    // The canvas is tested first: an object with both components ends the walk and its
    // RectTransform stays out of the chain.
    if (const Canvas* c = o.GetComponent<Canvas>()) return c;
    if (const RectTransform* r = o.GetComponent<RectTransform>()) chain.push_back(r);
  }
  return nullptr;
}

RectTransform::Layout Compose(const Canvas* canvas, const std::vector<const RectTransform*>& chain,
                              std::size_t count) {
  RectTransform::Layout l;
  if (canvas != nullptr) l = CanvasLayout(*canvas);
  // chain is nearest first: apply from the top down, leaving out the first (chain.size() - count).
  for (std::size_t i = chain.size(); i > chain.size() - count; --i) {
    RectTransform::Layout child;
    const RectTransform& r = *chain[i - 1];
    const Vec2 parentSize = l.rect.Size();
    const Vec2 aMin = l.rect.min + r.anchorMin * parentSize;
    const Vec2 aMax = l.rect.min + r.anchorMax * parentSize;
    // With a parent spanning 0..1000, anchors 0.25 and 0.75 and sizeDelta -20, the anchors lie at
    // 250 and 750 and the size is 480.
    const Vec2 size = (aMax - aMin) + r.sizeDelta;
    const Vec2 pivotPoint = aMin + (aMax - aMin) * r.pivot + r.anchoredPosition;
    const Vec3 scale = r.Object().GetTransform().LocalScale();
    // Read right to left: scale and turn about the pivot at the origin, move the pivot to its
    // place, then apply the parent's map. In another order the element would turn about the
    // parent's origin.
    child.localToCanvas =
        l.localToCanvas * Translation(pivotPoint) * RotationScale(r.ZRotation(), {scale.x, scale.y});
    // The rectangle stays unscaled, since scale lives in the matrix. Size 480 with pivot 0.5 gives
    // -240..240.
    child.rect = {-r.pivot * size, (Vec2(1) - r.pivot) * size};
    child.canvas = l.canvas;
    l = child;
  }
  return l;
}

}  // namespace

RectTransform::Layout RectTransform::ComputeLayout() const {
  std::vector<const RectTransform*> chain;
  const Transform& own = Object().GetTransform();
  // An object that holds the canvas itself fills it; its own anchors and size are ignored.
  if (const Canvas* c = Object().GetComponent<Canvas>()) return CanvasLayout(*c);
  chain.push_back(this);
  const Canvas* canvas = CollectChain(own.Parent(), chain);
  return Compose(canvas, chain, chain.size());
}

// Starts above this element, so the result does not depend on its own anchors, offset, scale or
// rotation.
RectTransform::Layout RectTransform::ParentLayout() const {
  std::vector<const RectTransform*> chain;
  const Canvas* canvas = CollectChain(Object().GetTransform().Parent(), chain);
  return Compose(canvas, chain, chain.size());
}

std::array<Vec2, 4> RectTransform::CanvasCorners() const {
  const Layout l = ComputeLayout();
  const UiRect& r = l.rect;
  return {TransformPoint(l.localToCanvas, r.min), TransformPoint(l.localToCanvas, {r.min.x, r.max.y}),
          TransformPoint(l.localToCanvas, r.max), TransformPoint(l.localToCanvas, {r.max.x, r.min.y})};
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
  const Layout l = ComputeLayout();
  // This layout supplies just the scale; CanvasCorners() computes its own.
  const float scale = l.canvas != nullptr ? l.canvas->ScaleFactor() : 1.0f;
  std::array<Vec2, 4> corners = CanvasCorners();
  for (Vec2& c : corners) c *= scale;
  return corners;
}

std::optional<std::array<Vec3, 4>> RectTransform::WorldCorners() const {
  const Layout l = ComputeLayout();
  if (l.canvas == nullptr || !l.canvas->IsWorldSpace()) return std::nullopt;
  const Mat4 toWorld = l.canvas->CanvasToWorld();
  std::array<Vec3, 4> out;
  const std::array<Vec2, 4> corners = CanvasCorners();
  // Corners lie in the canvas plane, z = 0; w = 1 lets the matrix's translation apply.
  for (std::size_t i = 0; i < corners.size(); ++i) out[i] = Vec3(toWorld * Vec4(corners[i], 0, 1));
  return out;
}

namespace {
/// Taps and drags reach only elements of screen-space canvases.
bool OnScreen(const RectTransform::Layout& l) { return l.canvas == nullptr || !l.canvas->IsWorldSpace(); }

UiRect Bounds(const std::array<Vec2, 4>& corners) {
  // Seeded with a real corner, so the box does not stretch to the origin.
  UiRect r{corners[0], corners[0]};
  for (const Vec2& c : corners) {
    r.min = glm::min(r.min, c);
    r.max = glm::max(r.max, c);
  }
  return r;
}
}  // namespace

UiRect RectTransform::CanvasRect() const { return Bounds(CanvasCorners()); }
UiRect RectTransform::ScreenRect() const { return Bounds(ScreenCorners()); }

// The pivot is the origin of the element's own space.
Vec2 RectTransform::CanvasPivot() const { return TransformPoint(ComputeLayout().localToCanvas, Vec2(0)); }

Vec2 RectTransform::ScreenPivot() const {
  const Layout l = ComputeLayout();
  return TransformPoint(l.localToCanvas, Vec2(0)) * (l.canvas != nullptr ? l.canvas->ScaleFactor() : 1.0f);
}

Vec2 RectTransform::ScreenCenter() const {
  const Layout l = ComputeLayout();
  const float scale = l.canvas != nullptr ? l.canvas->ScaleFactor() : 1.0f;
  // Differs from ScreenPivot() unless the pivot is at 0.5, 0.5.
  return TransformPoint(l.localToCanvas, l.rect.Center()) * scale;
}

std::optional<Vec2> RectTransform::ScreenToLocal(Vec2 screenPixels) const {
  const Layout l = ComputeLayout();
  if (!OnScreen(l)) return std::nullopt;
  const float scale = l.canvas != nullptr ? l.canvas->ScaleFactor() : 1.0f;
  const float det = glm::determinant(l.localToCanvas);
  // A zero scale on either axis, here or in a parent, makes the determinant 0 and the inverse
  // unusable. The negated test rejects NaN as well.
  if (!(std::abs(det) > 1e-12f) || !std::isfinite(det)) return std::nullopt;
  return TransformPoint(glm::inverse(l.localToCanvas), screenPixels / scale);
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPixels) const {
  const Layout l = ComputeLayout();
  if (!OnScreen(l)) return false;
  const float scale = l.canvas != nullptr ? l.canvas->ScaleFactor() : 1.0f;
  const float det = glm::determinant(l.localToCanvas);
  if (!(std::abs(det) > 1e-12f) || !std::isfinite(det)) return false;
  // The point is taken into the element's own space, so a rotated element is hit by its true shape
  // and not by its bounding box.
  return l.rect.Contains(TransformPoint(glm::inverse(l.localToCanvas), screenPixels / scale));
}

void RectTransform::MovePivotToScreenPoint(Vec2 screenPixels) {
  const Layout parent = ParentLayout();
  if (!OnScreen(parent)) return;
  const float scale = parent.canvas != nullptr ? parent.canvas->ScaleFactor() : 1.0f;
  const float det = glm::determinant(parent.localToCanvas);
  if (!(std::abs(det) > 1e-12f) || !std::isfinite(det)) return;
  const Vec2 inParent = TransformPoint(glm::inverse(parent.localToCanvas), screenPixels / scale);
  const Vec2 parentSize = parent.rect.Size();
  const Vec2 aMin = parent.rect.min + anchorMin * parentSize;
  const Vec2 aMax = parent.rect.min + anchorMax * parentSize;
  // Solves Compose()'s pivotPoint formula for anchoredPosition. The parent's space is used because
  // the offset is applied before this element's own scale and rotation; the anchor arithmetic must
  // match Compose().
  anchoredPosition = inParent - (aMin + (aMax - aMin) * pivot);
}

float RectTransform::ZRotation() const {
  const Vec3 right = Object().GetTransform().LocalRotation() * kRight;
  // The turned axis points straight along z, so it has no direction in the plane to measure.
  if (std::abs(right.x) < 1e-9f && std::abs(right.y) < 1e-9f) return 0;
  return std::atan2(right.y, right.x) * kRad2Deg;
}

void RectTransform::Register(TypeRegistry& r) {
  r.Register<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine
