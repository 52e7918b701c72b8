// Tweens in the real frame loop: loops, completion, absolute targets, overlap, destroyed targets, paths.

#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

constexpr double kFrame = World::kHeadlessFrameTime;

/// Owns completion callbacks in these tests.
class Owner final : public Component {
 public:
  int completions = 0;
};

class TweenTest : public ::testing::Test {
 protected:
  static bool RegisterOwner() {
    TypeRegistry::Global().Register<Owner>("TweenOwner");
    return true;
  }
  bool registered_ = RegisterOwner();  // before the runner loads the scene
  testing::SceneRunner run{R"({"objects": [
    {"name": "Owner", "components": [{"type": "TweenOwner"}]},
    {"name": "Box", "position": [1, 2, 3]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform", "anchoredPosition": [10, 20]}]}]}
  ]})"};
  TweenSystem& tweens = TweenSystem::Of(run.GetWorld());
  Owner* owner = run.Get<Owner>("/Owner");
  SceneObject* box = run.Find("/Box");
  RectTransform* panel = run.Get<RectTransform>("/Canvas/Panel");
};

TEST_F(TweenTest, AbsoluteTargetsAxisTweensAndOneCompletion) {
  // x goes to -500 while y is tweened separately: neither touches the other's axis.
  tweens.AnchorPosX(*panel, -500, 0.5f).OnComplete(*owner, [this] { ++owner->completions; });
  tweens.AnchorPosY(*panel, 120, 1.0f);
  run.AdvanceSeconds(0.25);
  EXPECT_NEAR(panel->anchoredPosition.x, 10 + (-510) * 0.5f,
              1e-3f);  // linear by default, from where it stood
  EXPECT_NEAR(panel->anchoredPosition.y, 20 + 100 * 0.25f, 1e-3f);
  run.AdvanceSeconds(1.0);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.x, -500);
  EXPECT_FLOAT_EQ(panel->anchoredPosition.y, 120);
  EXPECT_EQ(owner->completions, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0u);

  // World x keeps y and z as they are each frame.
  tweens.WorldX(*box, 11, 0.25f);
  run.AdvanceSeconds(0.1);
  box->GetTransform().SetPosition({box->GetTransform().Position().x, 7, 3});
  run.AdvanceSeconds(0.25);
  EXPECT_EQ(box->GetTransform().Position(), Vec3(11, 7, 3));
}

TEST_F(TweenTest, RestartAndYoyoLoopsOverSeveralPeriods) {
  SceneObject* a = box;
  SceneObject* b = run.GetWorld().CreateObject("Other");
  tweens.LocalScale(*a, 2.0f, 0.5f).SetLoops(-1, LoopType::Restart);
  tweens.LocalScale(*b, 2.0f, 0.5f).SetLoops(-1, LoopType::Yoyo);
  struct Sample {
    double at;      ///< s since the start
    float restart;  ///< expected x scale
    float yoyo;
  };
  // Linear from 1 to 2 each half second; the yoyo runs every other pass backwards.
  const Sample samples[] = {
      {0.25, 1.5f, 1.5f}, {0.6, 1.2f, 1.8f}, {0.75, 1.5f, 1.5f}, {1.1, 1.2f, 1.2f}, {1.6, 1.2f, 1.8f}};
  const double start = run.GetWorld().Time();
  for (const Sample& s : samples) {
    SCOPED_TRACE(::testing::Message() << "at " << s.at);
    // Both tweens advanced every frame since `start`.
    while (run.GetWorld().Time() - start < s.at - 1e-9) run.Frames(1);
    const double elapsed = run.GetWorld().Time() - start;
    ASSERT_NEAR(elapsed, s.at, kFrame);
    const float restart = a->GetTransform().LocalScale().x;
    const float yoyo = b->GetTransform().LocalScale().x;
    EXPECT_NEAR(restart, s.restart, 0.04f);
    EXPECT_NEAR(yoyo, s.yoyo, 0.04f);
  }
  // Finite yoyo: two passes end back at the start, and complete once.
  SceneObject* c = run.GetWorld().CreateObject("Third");
  tweens.LocalScale(*c, 3.0f, 0.2f).SetLoops(2, LoopType::Yoyo).OnComplete(*owner, [this] {
    ++owner->completions;
  });
  run.AdvanceSeconds(1);
  EXPECT_EQ(c->GetTransform().LocalScale(), Vec3(1));
  EXPECT_EQ(owner->completions, 1);
}

TEST_F(TweenTest, OverlappingScaleTweensTheLaterStartedWinsWhileItRuns) {
  // Two tweens on one scale, each writing its own absolute value every frame in start order.
  tweens.LocalScale(*box, 5.0f, 1.0f);  // 1 -> 5 over 1 s
  tweens.LocalScale(*box, 2.0f, 0.5f);  // 1 -> 2 over 0.5 s, started later: its value stands while it runs
  run.AdvanceSeconds(0.25);
  EXPECT_NEAR(box->GetTransform().LocalScale().x, 1.5f, 1e-3f);
  run.AdvanceSeconds(0.5);  // the later one has completed: the first one's value again
  EXPECT_NEAR(box->GetTransform().LocalScale().x, 4.0f, 1e-3f);
  run.AdvanceSeconds(0.5);
  EXPECT_FLOAT_EQ(box->GetTransform().LocalScale().x, 5.0f);

  // The kill-counter pulse: a second pulse starts from the enlarged scale it finds while the first runs; each
  // pulse shrinks back on completion, and after the last shrink the scale rests where it started.
  box->GetTransform().SetLocalScale(Vec3(1));
  auto pulse = [&] {
    tweens.LocalScale(*box, 1.2f, 0.25f).SetEase(Ease::OutElastic).OnComplete(*owner, [&] {
      tweens.LocalScale(*box, 1.0f, 0.25f).SetEase(Ease::OutElastic);
    });
  };
  pulse();
  run.AdvanceSeconds(0.1);
  pulse();
  run.AdvanceSeconds(1.0);
  EXPECT_FLOAT_EQ(box->GetTransform().LocalScale().x, 1.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DestroyedTargetOrOwnerStopsWithoutCallback) {
  SceneObject* doomed = run.GetWorld().CreateObject("Doomed");
  tweens.LocalScale(*doomed, 5.0f, 0.2f).OnComplete(*owner, [this] { ++owner->completions; });
  tweens.LocalScale(*box, 5.0f, 0.2f).OnComplete(*owner, [this] { ++owner->completions; });
  run.Frames(1);
  run.GetWorld().Destroy(doomed);
  run.GetWorld().Destroy(owner);
  run.AdvanceSeconds(0.5);
  EXPECT_EQ(box->GetTransform().LocalScale(), Vec3(5));  // the box's tween ran to the end, its owner was gone
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  EXPECT_EQ(run.ErrorCount(), 0);
}

TEST_F(TweenTest, ClosedPathPassesItsWaypointsAndRestarts) {
  // The hand hint's figure of two arches, in anchored space, 10 pieces per segment, looping.
  const float s = 50;
  const Vec3 o(10, 20, 0);
  std::vector<Vec3> points{
      o, o + Vec3(s, s, 0), o + Vec3(2 * s, 0, 0), o, o + Vec3(-s, s, 0), o + Vec3(-2 * s, 0, 0), o, o};
  const CatmullRomPath path(points, true, 10);
  // Every waypoint lies on the sampled path.
  for (const Vec3& p : points) {
    float nearest = 1e9f;
    for (const Vec3& q : path.Samples()) nearest = std::min(nearest, glm::distance(p, q));
    EXPECT_LT(nearest, 1e-3f);
  }
  EXPECT_NEAR(glm::distance(path.PointAt(0), o), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(path.PointAt(1), o), 0, 1e-4f);  // closed: back at the start

  tweens.Path(panel->Object(), points, 2.0f, {true, 10, PathSpace::Anchored}).SetLoops(-1, LoopType::Restart);
  float maxX = -1e9f, minX = 1e9f, maxY = -1e9f;
  for (int i = 0; i < 240; ++i) {  // two passes
    run.Frames(1);
    maxX = std::max(maxX, panel->anchoredPosition.x);
    minX = std::min(minX, panel->anchoredPosition.x);
    maxY = std::max(maxY, panel->anchoredPosition.y);
  }
  EXPECT_NEAR(maxX, o.x + 2 * s, 2.0f);
  EXPECT_NEAR(minX, o.x - 2 * s, 2.0f);
  EXPECT_GT(maxY, o.y + s - 2.0f);

  // An anchored path needs a RectTransform.
  EXPECT_FALSE(tweens.Path(*box, points, 1.0f, {true, 10, PathSpace::Anchored}).IsActive());
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "needs a RectTransform"));
}

}  // namespace
}  // namespace engine
