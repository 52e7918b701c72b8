#pragma once
// Easing curves by name, each as its standard (Penner) definition on t in [0, 1]: 0 at t = 0 and 1 at t = 1,
// with the overshoot of the Back and Elastic curves in between. Curve means a keyframe curve from content.

#include <array>
#include <utility>

#include "engine/core/field_traits.h"

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InElastic,
  OutElastic,
  OutBounce,
  Curve,
};

template <>
struct EnumNames<Ease> {
  static constexpr std::array<std::pair<Ease, const char*>, 16> kNames{{
      {Ease::Linear, "Linear"},
      {Ease::InSine, "InSine"},
      {Ease::OutSine, "OutSine"},
      {Ease::InOutSine, "InOutSine"},
      {Ease::InQuad, "InQuad"},
      {Ease::OutQuad, "OutQuad"},
      {Ease::InOutQuad, "InOutQuad"},
      {Ease::InCubic, "InCubic"},
      {Ease::OutCubic, "OutCubic"},
      {Ease::InOutCubic, "InOutCubic"},
      {Ease::InBack, "InBack"},
      {Ease::OutBack, "OutBack"},
      {Ease::InElastic, "InElastic"},
      {Ease::OutElastic, "OutElastic"},
      {Ease::OutBounce, "OutBounce"},
      {Ease::Curve, "Curve"},
  }};
};

/// The named curve at t (clamped to [0, 1]); Ease::Curve has no formula and reads as Linear here.
[[nodiscard]] float EaseValue(Ease ease, float t);

}  // namespace engine
