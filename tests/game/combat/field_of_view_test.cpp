/*
 * Checks which objects an eye lists as visible, given its view angle, radius and the obstacles
 * between. The helpers build JSON scenes with an eye on a target layer, a target and optional
 * walls. One test calls the scan directly to judge the geometry, another lets time run to judge
 * the scan's rhythm, and the last checks how angles turn into directions.
 */
#include "game/combat/field_of_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/game/game_runner.h"

namespace game {
namespace {

using engine::Vec3;

// The eye at (0, 1, 0) looks along +z; its own collider lies on a target layer. Targets are on layer 8,
// obstacles on layer 10.
std::string EyeScene(float viewAngle, const std::string& objects) {
  // The eye sits on layer 8, which is also its target layer, so the scan finds the eye's own
  // collider and has to leave it out.
  return R"({"objects": [{"name": "Eye", "layer": 8, "position": [0, 1, 0], "components": [
      {"type": "SphereCollider", "radius": 0.3},
      {"type": "FieldOfView", "viewRadius": 10, "viewAngle": )" +
         std::to_string(viewAngle) + R"(, "targetMask": [8], "obstacleMask": [10]}]})" + objects + "]}";
}

std::string Target(const Vec3& p) {
  return R"(, {"name": "Target", "layer": 8, "position": [)" + std::to_string(p.x) + ", " +
         std::to_string(p.y) + ", " + std::to_string(p.z) +
         R"(], "components": [{"type": "SphereCollider", "radius": 0.2}]})";
}

std::string Wall(float z) {
  return R"(, {"name": "Wall", "layer": 10, "position": [0, 1, )" + std::to_string(z) +
         R"(], "components": [{"type": "BoxCollider", "size": [4, 4, 0.2]}]})";
}

// Compares by object, so an object listed more than once still counts as listed.
bool Lists(const FieldOfView& eye, const engine::SceneObject* o) {
  return std::any_of(eye.visibleTargets.begin(), eye.visibleTargets.end(),
                     [&](const auto& t) { return t.Get() == o; });
}

TEST(ViewCone, ConeRadiusAndObstacles) {
  struct Case {
    const char* what;
    float viewAngle;
    Vec3 target;
    std::string extra;
    bool listed;
  };
  // The limit is half of viewAngle and is exclusive: a target at exactly 90 degrees fails with
  // 180, and one at exactly 180 degrees fails even with 360. The angle is taken in space, not in
  // plan: (0, -4, 5) lies 45 degrees below the eye's line, outside the 30 of a 60 degree cone but
  // inside the 50 of a 100 degree one.
  const Case cases[] = {
      {"straight ahead", 90, {0, 1, 5}, "", true},
      {"exactly at half the angle", 180, {5, 1, 0}, "", false},
      {"just inside half the angle", 180, {5, 1, 0.1f}, "", true},
      {"straight behind with 360", 360, {0, 1, -5}, "", false},
      {"far below a narrow cone, ahead in plan", 60, {0, -4, 5}, "", false},
      {"the same in a wider cone", 100, {0, -4, 5}, "", true},
      {"beyond the radius", 360, {0, 1, 10.5f}, "", false},
      {"an obstacle between", 90, {0, 1, 6}, Wall(3), false},
      {"an obstacle beyond", 90, {0, 1, 6}, Wall(8), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::GameRunner run(EyeScene(c.viewAngle, Target(c.target) + c.extra));
    // One step runs before the scan, so that the physics world has taken in the colliders.
    run.PhysicsSteps(1);
    auto* eye = run.Get<FieldOfView>("/Eye");
    // Called directly, so the result does not depend on when the timed scan is due.
    eye->FindVisibleTargets();
    EXPECT_EQ(Lists(*eye, run.Find("/Target")), c.listed);
    EXPECT_FALSE(Lists(*eye, run.Find("/Eye")));  // never its own collider
  }
}

TEST(ViewCone, ScansEveryFifthOfASecondAfterTheFirstFrame) {
  // Two colliders on one object list it twice; nothing removes duplicates.
  testing::GameRunner run(
      EyeScene(90, R"(, {"name": "Twin", "layer": 8, "position": [0, 1, 4], "components": [
      {"type": "SphereCollider", "radius": 0.2}, {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}]})"));
  auto* eye = run.Get<FieldOfView>("/Eye");
  run.Frames(1);
  run.AdvanceSeconds(0.15);
  // About 0.15 s after the first frame the 0.2 s interval is not over, so the list is still empty;
  // the next 0.1 s takes it past the first scan.
  EXPECT_TRUE(eye->visibleTargets.empty());
  run.AdvanceSeconds(0.1);
  ASSERT_EQ(eye->visibleTargets.size(), 2u);
  EXPECT_EQ(eye->visibleTargets[0].Get(), run.Find("/Twin"));
  EXPECT_EQ(eye->visibleTargets[1].Get(), run.Find("/Twin"));

  // A character moved to layer 0 (dead) leaves the list at the next scan, not at once.
  run.Find("/Twin")->SetLayer(0);
  run.Frames(1);
  // The list is a snapshot of the last scan, so users may meet an object that has since left the
  // target layer.
  EXPECT_EQ(eye->visibleTargets.size(), 2u);
  // A full interval after that frame, so one scan is sure to fall within it and rebuild the list.
  run.AdvanceSeconds(0.2);
  EXPECT_TRUE(eye->visibleTargets.empty());
}

// Angles are in degrees from +z towards +x. The eye is turned by 90, so local 0 gives +x and local
// -90 cancels the heading and gives +z, while global 0 ignores the heading and gives +z as well.
TEST(ViewCone, DirFromAngleAddsTheHeadingUnlessGlobal) {
  testing::GameRunner run(R"({"objects": [{"name": "Eye", "rotation": [0, 90, 0],
      "components": [{"type": "FieldOfView"}]}]})");
  const auto* eye = run.Get<FieldOfView>("/Eye");
  EXPECT_LT(glm::distance(eye->DirFromAngle(0, false), Vec3(1, 0, 0)), 1e-5f);
  EXPECT_LT(glm::distance(eye->DirFromAngle(-90, false), Vec3(0, 0, 1)), 1e-5f);
  EXPECT_LT(glm::distance(eye->DirFromAngle(0, true), Vec3(0, 0, 1)), 1e-5f);
}

}  // namespace
}  // namespace game
