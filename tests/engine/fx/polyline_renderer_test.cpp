// The polyline: point count and positions, and what shows.
#include "engine/fx/polyline_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using testing::SceneRunner;

TEST(PolylineRenderer, CountAndPointsDecideWhatShows) {
  SceneRunner run(R"({"objects": [{"name": "Arc", "components": [
    {"type": "PolylineRenderer", "width": 0.2, "color": "#ff000080", "points": [[0, 0, 0], [1, 2, 3]]}]}]})");
  auto* line = run.Get<PolylineRenderer>("/Arc");
  EXPECT_TRUE(line->IsVisible());
  EXPECT_EQ(line->GetPoint(1), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(line->color.a, 128 / 255.0f);

  line->SetPoints({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  line->SetPointCount(2);  // keeps the first points
  EXPECT_EQ(line->Points(), (std::vector<Vec3>{{0, 0, 0}, {1, 1, 0}}));
  line->SetPointCount(0);  // clearing the arc
  EXPECT_FALSE(line->IsVisible());
  line->SetPointCount(1);
  EXPECT_FALSE(line->IsVisible());  // one point draws no line
  EXPECT_EQ(run.ErrorCount(), 0);

  line->SetPoint(5, {1, 1, 1});
  line->SetPointCount(-1);
  EXPECT_EQ(line->GetPoint(-1), Vec3(0));
  EXPECT_EQ(run.ErrorCount(), 3);
  EXPECT_EQ(line->PointCount(), 1);
}

}  // namespace
}  // namespace engine
