#pragma once
// The easing a tween uses: a named curve, or a keyframe curve from content. As a component field it is
// written as the name ("OutElastic") or as a curve ({"keys": [...]}); a curve without keys eases linearly.

#include <string>

#include "engine/core/field_traits.h"
#include "engine/tween/curve.h"
#include "engine/tween/ease.h"

namespace engine {

struct Easing {
  Ease ease = Ease::Linear;
  Curve curve;  ///< used when ease is Ease::Curve

  Easing() = default;
  Easing(Ease e) : ease(e) {}  // NOLINT: a name converts to its easing
  explicit Easing(Curve c) : ease(Ease::Curve), curve(std::move(c)) {}

  /// Progress at t in [0, 1] (clamped).
  [[nodiscard]] float Evaluate(float t) const;
};

/// A name, or a curve object. No field kind of its own: it reports itself as a struct.
template <>
struct FieldTraits<Easing> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static Status Read(Easing& f, const Json& v, ReadContext& ctx);
  static Json Write(const Easing& f, WriteContext& ctx);
};

}  // namespace engine
