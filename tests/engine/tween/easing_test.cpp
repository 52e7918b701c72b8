// Easing values against their standard definitions, and keyframe curves.

#include "engine/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

// Values worked out from the textbook formulas.
const EaseCase kCases[] = {
    {Ease::Linear, 0.25f, 0.25f},
    {Ease::Linear, 1, 1},
    {Ease::InOutSine, 0, 0},
    {Ease::InOutSine, 0.25f, (1 - std::cos(kPi * 0.25f)) / 2},  // 0.146447
    {Ease::InOutSine, 0.5f, 0.5f},
    {Ease::InOutSine, 1, 1},
    {Ease::OutElastic, 0, 0},
    {Ease::OutElastic, 0.1f, 1.25f},                  // 2^-1 * sin(0.25 * 2pi/3) + 1 = 0.5 * 0.5 + 1
    {Ease::OutElastic, 0.15f, 1 + std::exp2(-1.5f)},  // the sine peaks at 1 here: above the target
    {Ease::OutElastic, 1, 1},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::OutBounce, 1, 1},
    {Ease::InSine, 2, 1},  // outside [0, 1] clamps
};

TEST(Easing, NamedCurvesFollowTheirDefinitions) {
  for (const EaseCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " at " << c.t);
    EXPECT_NEAR(Easing(c.ease).Evaluate(c.t), c.expected, 1e-5f);
  }
}

TEST(Easing, KeyframeCurveIsHermiteBetweenKeysAndFlatOutside) {
  Curve curve;
  // Straight line with matching tangents: Hermite reproduces it exactly.
  curve.keys = {{0, 0, 1, 1}, {1, 1, 1, 1}};
  EXPECT_NEAR(curve.Evaluate(0.3f), 0.3f, 1e-6f);
  // Flat tangents: smoothstep, 3s^2 - 2s^3.
  curve.keys = {{0, 0, 0, 0}, {2, 4, 0, 0}};
  EXPECT_NEAR(curve.Evaluate(0.5f), 4 * (3 * 0.0625f - 2 * 0.015625f), 1e-5f);
  EXPECT_FLOAT_EQ(curve.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(curve.Evaluate(5), 4);
  // Keys out of order evaluate by time.
  curve.keys = {{2, 4, 0, 0}, {0, 0, 0, 0}};
  EXPECT_NEAR(curve.Evaluate(1), 2, 1e-5f);
  EXPECT_FLOAT_EQ(Curve{}.Evaluate(0.5f), 0);
  // As an easing, an empty curve is linear.
  EXPECT_FLOAT_EQ(Easing(Curve{}).Evaluate(0.4f), 0.4f);
}

}  // namespace
}  // namespace engine
