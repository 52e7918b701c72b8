#pragma once
// A curve of keyframes (time, value, in and out tangents), cubic Hermite between neighbouring keys and flat
// outside them. Usable as a component field:
//   {"keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 1, "value": 1, "inTangent": 0}]}
// Keys are meant to come in increasing time; out of order they still evaluate (by time), never out of bounds.

#include <vector>

#include "engine/core/field_traits.h"

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   ///< slope arriving at the key, value per unit of time
  float outTangent = 0;  ///< slope leaving the key

  static void Describe(StructBuilder<Keyframe>& b) {
    b.Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
  }
};

struct Curve {
  std::vector<Keyframe> keys;

  /// 0 without keys; the nearest key's value before the first and after the last.
  [[nodiscard]] float Evaluate(float time) const;
  [[nodiscard]] bool Empty() const { return keys.empty(); }

  static void Describe(StructBuilder<Curve>& b) { b.Field("keys", &Curve::keys); }
};

}  // namespace engine
