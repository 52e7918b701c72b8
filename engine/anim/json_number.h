#pragma once
// Numbers from animation content: only finite values that fit a float are accepted (a cast of a larger double
// would be undefined).

#include <cfloat>
#include <cmath>

#include "engine/core/json.h"

namespace engine {

[[nodiscard]] inline bool ReadFiniteFloat(const Json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace engine
