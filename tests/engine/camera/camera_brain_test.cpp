// The camera system: which virtual camera is live, blends between them, follow and look-at, shakes, the live
// view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/world.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using testing::SceneRunner;

class LiveLog : public CameraObserver {
 public:
  void OnLiveCameraChanged(VirtualCamera* live) override {
    names.push_back(live != nullptr ? live->Object().Name() : "none");
  }
  std::vector<std::string> names;
};

constexpr const char* kThreeCameras = R"({"objects": [
  {"name": "Main", "components": [{"type": "CameraBrain", "blendTime": 0}]},
  {"name": "A", "components": [{"type": "VirtualCamera", "priority": 10}]},
  {"name": "B", "components": [{"type": "VirtualCamera", "priority": 12}]},
  {"name": "C", "components": [{"type": "VirtualCamera", "priority": 5}]}
]})";

TEST(CameraBrain, HighestPriorityIsLiveAndHandsOverOnDeactivation) {
  SceneRunner run(kThreeCameras);
  LiveLog log;
  CameraSystem& cameras = run.GetWorld().System<CameraSystem>();
  cameras.AddObserver(&log);
  run.Frames(1);
  EXPECT_EQ(cameras.LiveCamera(), run.Get<VirtualCamera>("/B"));

  run.Find("/B")->SetActive(false);  // the live one goes: the next highest takes over
  run.Frames(1);
  EXPECT_EQ(cameras.LiveCamera(), run.Get<VirtualCamera>("/A"));

  run.Get<VirtualCamera>("/C")->priority = 15;  // as the victory camera is raised
  run.Frames(1);
  EXPECT_EQ(cameras.LiveCamera(), run.Get<VirtualCamera>("/C"));

  run.Find("/B")->SetActive(true);  // back at 12, still below 15
  run.Frames(1);
  EXPECT_EQ(cameras.LiveCamera(), run.Get<VirtualCamera>("/C"));

  for (const char* path : {"/A", "/B", "/C"}) run.Find(path)->SetActive(false);
  run.Frames(2);
  EXPECT_EQ(cameras.LiveCamera(), nullptr);
  EXPECT_EQ(log.names, (std::vector<std::string>{"B", "A", "C", "none"}));
  cameras.RemoveObserver(&log);
}

TEST(CameraBrain, PriorityTieGoesToTheMostRecentlyActivated) {
  SceneRunner run(R"({"objects": [
    {"name": "A", "components": [{"type": "VirtualCamera", "priority": 10}]},
    {"name": "B", "components": [{"type": "VirtualCamera", "priority": 10}]}
  ]})");
  CameraSystem& cameras = run.GetWorld().System<CameraSystem>();
  run.Frames(1);
  EXPECT_EQ(cameras.LiveCamera(), run.Get<VirtualCamera>("/B"));  // enabled after A at load
  run.Find("/A")->SetActive(false);
  run.Find("/A")->SetActive(true);
  run.Frames(1);
  EXPECT_EQ(cameras.LiveCamera(), run.Get<VirtualCamera>("/A"));
  run.Get<VirtualCamera>("/B")->SetEnabled(false);
  run.Get<VirtualCamera>("/B")->SetEnabled(true);
  run.Frames(1);
  EXPECT_EQ(cameras.LiveCamera(), run.Get<VirtualCamera>("/B"));
}

// The view moves from A (x = 0) to B (x = 10) with smoothstep easing over the brain's blend time.
TEST(CameraBrain, BlendTakesTheBlendTimeWithInOutEasing) {
  struct Case {
    float blendTime;  // s
    int framesAfter;  // frames of 1/60 s after the switch frame
    float expectedX;  // m
  } cases[] = {
      {1.0f, 0, 0.0f},      // the switch frame still shows the old camera
      {1.0f, 15, 1.5625f},  // a quarter of the time: smoothstep(0.25) = 0.15625, slower than linear
      {1.0f, 30, 5.0f},     // half way
      {1.0f, 59, 9.9917f},  // nearly there
      {1.0f, 60, 10.0f},    // done at the blend time
      {0.5f, 15, 5.0f},     // a shorter blend is half way sooner
      {0.0f, 0, 10.0f},     // no blend time: a cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "blendTime " << c.blendTime << ", frame " << c.framesAfter);
    SceneRunner run(R"({"objects": [
      {"name": "Main", "components": [{"type": "CameraBrain"}]},
      {"name": "A", "position": [0, 2, 0], "components": [{"type": "VirtualCamera", "priority": 10}]},
      {"name": "B", "position": [10, 2, 0], "components": [{"type": "VirtualCamera", "priority": 1}]}
    ]})");
    run.Get<CameraBrain>("/Main")->blendTime = c.blendTime;
    run.Frames(3);
    EXPECT_FLOAT_EQ(run.GetWorld().LiveView()->position.x, 0.0f);
    run.Get<VirtualCamera>("/B")->priority = 15;
    run.Frames(1 + c.framesAfter);
    EXPECT_NEAR(run.GetWorld().LiveView()->position.x, c.expectedX, 1e-3f);
    EXPECT_NEAR(run.Find("/Main")->GetTransform().Position().x, c.expectedX, 1e-3f);
  }
}

TEST(CameraBrain, FollowKeepsThePlacedOffsetAndClearedTargetsLeaveTheCamera) {
  SceneRunner run(R"({"objects": [
    {"name": "Main", "components": [{"type": "CameraBrain", "blendTime": 0}]},
    {"name": "Hip", "position": [0, 1, 0]},
    {"name": "Cam", "position": [0, 6, -8], "components": [{"type": "VirtualCamera"}]}
  ]})");
  auto* cam = run.Get<VirtualCamera>("/Cam");
  SceneObject* hip = run.Find("/Hip");
  cam->SetFollow(hip);
  cam->SetLookAt(hip);
  hip->GetTransform().SetPosition({3, 1, 4});
  run.Frames(1);
  const Vec3 followed = run.Find("/Cam")->GetTransform().Position();
  EXPECT_NEAR(glm::distance(followed, Vec3(3, 6, -4)), 0.0f, 1e-4f);
  EXPECT_LT(AngleBetween(run.GetWorld().LiveView()->Forward(), Vec3(3, 1, 4) - followed), 0.01f);

  const Quat looking = run.Find("/Cam")->GetTransform().Rotation();
  cam->follow.Reset();
  cam->lookAt.Reset();
  hip->GetTransform().SetPosition({-5, 1, 9});
  run.Frames(3);
  EXPECT_NEAR(glm::distance(run.Find("/Cam")->GetTransform().Position(), followed), 0.0f, 1e-5f);
  EXPECT_LT(AngleBetween(run.Find("/Cam")->GetTransform().Rotation(), looking), 0.01f);

  // A new target reuses the offset measured the first time, so the view stays the same.
  cam->SetFollow(hip);
  run.Frames(1);
  EXPECT_NEAR(glm::distance(run.Find("/Cam")->GetTransform().Position(), Vec3(-5, 6, 1)), 0.0f, 1e-4f);
}

TEST(CameraBrain, PublishesTheLiveViewWithShakesThatDecay) {
  SceneRunner run(R"({"objects": [
    {"name": "Main", "components": [{"type": "CameraBrain", "blendTime": 0}]},
    {"name": "A", "position": [1, 2, 3], "components": [{"type": "VirtualCamera", "fieldOfView": 50}]}
  ]})");
  run.GetWorld().SetScreenSize({600, 1200});
  run.Frames(1);
  ASSERT_TRUE(run.GetWorld().LiveView().has_value());
  EXPECT_FLOAT_EQ(run.GetWorld().LiveView()->fieldOfView, 50.0f);
  EXPECT_FLOAT_EQ(run.GetWorld().LiveView()->aspect, 0.5f);

  CameraSystem& cameras = run.GetWorld().System<CameraSystem>();
  cameras.Shake(0.3f, 0.4f);
  float largest = 0;
  for (int i = 0; i < 12; ++i) {
    run.Frames(1);
    largest = std::max(largest, glm::distance(run.GetWorld().LiveView()->position, Vec3(1, 2, 3)));
  }
  EXPECT_GT(largest, 0.05f);
  EXPECT_LE(largest, 0.3f * 1.5f);  // two axes of at most the amplitude each
  run.AdvanceSeconds(0.3);
  EXPECT_EQ(cameras.ActiveShakeCount(), 0);
  EXPECT_EQ(run.GetWorld().LiveView()->position, Vec3(1, 2, 3));
  EXPECT_EQ(run.Find("/A")->GetTransform().Position(),
            Vec3(1, 2, 3));  // the shake moves the view, not the camera
}

}  // namespace
}  // namespace engine
