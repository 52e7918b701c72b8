// The off-screen arrow against a live view set by hand.

#include "engine/ui/off_screen_indicator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/scene_runner.h"

namespace engine {
namespace {

TEST(OffScreenIndicator, ShowsAtTheEdgeTowardTheObjectAndHidesOnScreen) {
  testing::SceneRunner run(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}]},
    {"name": "Enemy", "position": [0, 0, 10], "components": [{"type": "OffScreenIndicator", "worldOffset": [0, 0, 0]}]}
  ]})");
  World& world = run.GetWorld();
  auto* indicator = run.Get<OffScreenIndicator>("/Enemy");
  Transform& enemy = run.Find("/Enemy")->GetTransform();
  EXPECT_FALSE(indicator->IsShowing());  // no live camera yet

  CameraView view;  // at the origin looking along +z, 540 x 960 window
  view.position = Vec3(0);
  world.SetLiveView(view);
  EXPECT_FALSE(indicator->IsShowing());  // straight ahead

  // Far to the right in front of the camera: on the right edge, pointing right.
  enemy.SetPosition({100, 0, 10});
  OffScreenIndicator::Placement p = indicator->Current();
  ASSERT_TRUE(p.visible);
  EXPECT_NEAR(p.angle, 0, 0.01f);
  EXPECT_NEAR(p.screenPosition.x, 540 - indicator->edgeMargin * 0.5f, 0.01f);  // canvas scale 0.5
  EXPECT_NEAR(p.screenPosition.y, 480, 0.01f);

  // Behind the camera and a little to the left: on the left edge, not mirrored to the right.
  enemy.SetPosition({-2, 0, -10});
  p = indicator->Current();
  ASSERT_TRUE(p.visible);
  EXPECT_NEAR(std::abs(p.angle), 180, 0.01f);
  EXPECT_NEAR(p.screenPosition.x, indicator->edgeMargin * 0.5f, 0.01f);

  // Behind and below: points down, at the bottom edge.
  enemy.SetPosition({0, -3, -10});
  p = indicator->Current();
  ASSERT_TRUE(p.visible);
  EXPECT_NEAR(p.angle, -90, 0.01f);
  EXPECT_NEAR(p.canvasPosition.y, indicator->edgeMargin, 0.01f);

  // Switched off, it hides at once; back on screen, it hides too.
  indicator->SetEnabled(false);
  EXPECT_FALSE(indicator->IsShowing());
  indicator->SetEnabled(true);
  EXPECT_TRUE(indicator->IsShowing());
  enemy.SetPosition({1, 1, 10});
  EXPECT_FALSE(indicator->IsShowing());
}

}  // namespace
}  // namespace engine
