/*
 * Runs a scene where a guide moves a hand image, sampling the hand's anchored position and scale
 * after each frame of a two-second pass. The extremes gathered in that loop are compared with the
 * expected figure. The clock is then advanced to the two-second mark to check the return to the
 * start, and half a second further to see the next pass.
 */
#include "game/training/training_guide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

std::string GuideScene(float size) {
  return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Hand", "components": [{"type": "RectTransform", "anchoredPosition": [10, 20]}]},
    {"name": "Guide", "components": [{"type": "RectTransform"},
      {"type": "TrainingGuide", "handImage": "/Canvas/Hand", "size": )" +
         std::to_string(size) + "}]}]}]}";
}

TEST(TrainingGuide, TheHandSweepsTwoArchesInALoopAndPulsesOncePerFigure) {
  struct Case {
    float size;
    float right, left, top;  ///< the figure's extremes in anchored units
  };
  // The hand rests at (10, 20): size 100 reaches 10 + 100 = 110 and 10 - 100 = -90 sideways and 20
  // + 50 = 70 upwards, while size 0 leaves it on its resting point.
  const Case cases[] = {{100, 110, -90, 70}, {0, 10, 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size);
    testing::GameRunner run(GuideScene(c.size));
    run.Frames(1);
    auto* hand = run.Get<engine::RectTransform>("/Canvas/Hand");
    engine::SceneObject& handObject = hand->Object();
    float right = -1e9f, left = 1e9f, top = -1e9f, biggest = 0;
    const double start = run.GetWorld().Time();
    while (run.GetWorld().Time() - start < 1.99) {
      run.Frames(1);
      const engine::Vec2 p = hand->anchoredPosition;
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
      right = std::max(right, p.x);
      left = std::min(left, p.x);
      top = std::max(top, p.y);
      biggest = std::max(biggest, handObject.GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(right, c.right, 2);
    EXPECT_NEAR(left, c.left, 2);
    EXPECT_NEAR(top, c.top, 2);
    EXPECT_NEAR(biggest, 1.2f, 0.01f);  // half-way through the figure
    // The pass ends where it began (within a frame's travel, about 4 units), shrunk back, and the next one
    // starts over.
    run.AdvanceSeconds(2.0 - (run.GetWorld().Time() - start));
    EXPECT_NEAR(hand->anchoredPosition.x, 10, 5);
    EXPECT_NEAR(hand->anchoredPosition.y, 20, 5);
    EXPECT_NEAR(handObject.GetTransform().LocalScale().x, 1, 0.02f);
    run.AdvanceSeconds(0.5);
    // With size 0 the hand stays near x = 10, so there is no arch to find it on.
    if (c.size > 0) {
      EXPECT_GT(hand->anchoredPosition.x, 40);  // on the right arch again
    }
  }
}

}  // namespace
}  // namespace game
