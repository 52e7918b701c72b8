#include "engine/tween/curve.h"

#include <cmath>

namespace engine {

float Curve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  // The key at or before `time` (the last listed among equal times) and the first key after it.
  const Keyframe* before = nullptr;
  const Keyframe* after = nullptr;
  const Keyframe* earliest = &keys[0];
  for (const Keyframe& k : keys) {
    if (k.time < earliest->time) earliest = &k;
    if (k.time <= time) {
      if (before == nullptr || k.time >= before->time) before = &k;
    } else if (after == nullptr || k.time < after->time) {
      after = &k;
    }
  }
  if (before == nullptr) return earliest->value;
  if (after == nullptr) return before->value;
  const float span = after->time - before->time;
  if (!(span > 0)) return before->value;
  const float s = (time - before->time) / span;
  const float s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * before->value + (s3 - 2 * s2 + s) * span * before->outTangent +
         (-2 * s3 + 3 * s2) * after->value + (s3 - s2) * span * after->inTangent;
}

}  // namespace engine
