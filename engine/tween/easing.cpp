/*
 * Maps tween progress through a named formula or a keyframe curve, and converts the choice from
 * and to JSON, where a string means a name and an object means a curve.
 */
#include "engine/tween/easing.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {

float Easing::Evaluate(float t) const {
  t = std::isfinite(t) ? Clamp01(t) : 0.0f;
  if (ease != Ease::Curve) return EaseValue(ease, t);
  if (curve.Empty()) return t;
  const float v = curve.Evaluate(t);
  // A curve's result is not clamped, so it may overshoot, but NaN and infinity never reach the
  // target.
  return std::isfinite(v) ? v : 0.0f;
}

Status FieldTraits<Easing>::Read(Easing& f, const Json& v, ReadContext& ctx) {
  if (v.is_string()) {
    Ease e = Ease::Linear;
    Status s = FieldTraits<Ease>::Read(e, v, ctx);
    // Returns before f is assigned, so a failed read leaves the old easing in place.
    if (!s) return s;
    f = Easing(e);
    return {};
  }
  if (v.is_object()) {
    Curve c;
    Status s = FieldTraits<Curve>::Read(c, v, ctx);
    if (!s) return s;
    f = Easing(std::move(c));
    return {};
  }
  return Error{"expected an easing name or a curve {\"keys\": [...]}"};
}

Json FieldTraits<Easing>::Write(const Easing& f, WriteContext& ctx) {
  if (f.ease == Ease::Curve) return FieldTraits<Curve>::Write(f.curve, ctx);
  return FieldTraits<Ease>::Write(f.ease, ctx);
}

}  // namespace engine
