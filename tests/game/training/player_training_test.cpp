#include "game/training/player_training.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/fx/polyline_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/joystick.h"
#include "engine/ui/off_screen_indicator.h"
#include "game/base/saved_keys.h"
#include "game/combat/object_behaviour.h"
#include "game/combat/object_pooler.h"
#include "tests/game/training/training_scene.h"
#include "tests/support/temp_dir.h"

namespace game {
namespace {

using engine::Vec3;

class Training : public ::testing::Test {
 protected:
  void Build(int totalTarget = 2, std::string_view extraObjects = "") {
    run.reset();
    run = std::make_unique<testing::TrainingRunner>(testing::TrainingScene(totalTarget, extraObjects));
    run->Frames(1);
    trainee = run->Get<PlayerTraining>("/Player");
    stick = run->Get<engine::Joystick>("/Joystick");
  }
  int BombsOut() const {
    int out = 0;
    for (const auto& copy : *ObjectPooler::instance->Pool("Bomb")) out += copy->ActiveInHierarchy() ? 1 : 0;
    return out;
  }
  bool Shown(std::string_view path) const { return run->Find(path)->ActiveSelf(); }
  /// Walks until the first bomb is handed out (the step after the walking time is reached).
  void WalkToFirstBomb() {
    stick->Hold({0, 1});
    while (trainee->MovementWait() < trainee->movementTime) run->PhysicsSteps(1);
    run->PhysicsSteps(1);
  }

  std::unique_ptr<testing::GameRunner> run;
  PlayerTraining* trainee = nullptr;
  engine::Joystick* stick = nullptr;
};

TEST_F(Training, FirstBombComesAfterAccumulatedWalkingNotElapsedTime) {
  Build();
  EXPECT_TRUE(run->Find("/Joystick")->ActiveSelf());  // playing from the first frame
  EXPECT_EQ(run->GetWorld().TargetFrameRate(), 60);
  run->PhysicsSteps(1);
  EXPECT_TRUE(Shown("/MoveCanvas"));

  // Half the walking time, a long rest, then the rest of it: the rest counts nothing and throws nothing.
  stick->Hold({0, 1});
  run->PhysicsSteps(12);  // 0.24 s of the 0.5 s
  EXPECT_FALSE(Shown("/MoveCanvas"));
  stick->ReleaseHold();
  run->AdvanceSeconds(2);
  EXPECT_NEAR(trainee->MovementWait(), 0.24f, 1e-4f);
  EXPECT_EQ(BombsOut(), 0);
  EXPECT_TRUE(Shown("/MoveCanvas"));
  EXPECT_FALSE(trainee->CanThrow());

  stick->Hold({1, 0});
  int steps = 0;
  while (trainee->MovementWait() < trainee->movementTime) {
    ASSERT_FALSE(trainee->CanThrow());
    run->PhysicsSteps(1);
    ++steps;
  }
  EXPECT_NEAR(static_cast<float>(steps) * 0.02f, 0.26f, 0.021f);
  EXPECT_FALSE(trainee->CanThrow());  // the step that reaches the time only adds it
  EXPECT_FALSE(Shown("/Player/hand/bomb"));
  run->PhysicsSteps(1);
  EXPECT_TRUE(trainee->CanThrow());
  EXPECT_TRUE(trainee->HasMoved());
  EXPECT_TRUE(Shown("/Player/hand/bomb"));
  EXPECT_TRUE(Shown("/Aimer/Ring"));
  EXPECT_EQ(run->Get<engine::Animator>("/Player")->GetLayerWeight(PlayerTraining::kPlayLayer), 1);
  // Walking east, turned toward it at no more than 5 rad/s.
  EXPECT_GT(run->Find("/Player")->GetTransform().Forward().x, 0.5f);
}

TEST_F(Training, PanelsOfEachPhaseAndTheThrowCycle) {
  Build();
  WalkToFirstBomb();
  // First aim: the aim panel stays while walking on.
  EXPECT_FALSE(Shown("/MoveCanvas"));
  EXPECT_TRUE(Shown("/AimCanvas"));
  run->PhysicsSteps(5);
  EXPECT_TRUE(Shown("/AimCanvas"));
  run->Frames(1);
  EXPECT_TRUE(Shown("/Aimer"));
  EXPECT_EQ(run->Find("/Aimer")->GetTransform().Position(), Vec3(0, PlayerTraining::kAimHeight, 8));
  EXPECT_EQ(run->Get<engine::PolylineRenderer>("/Player")->PointCount(), 8);

  // The release throws toward the fixed spot.
  stick->ReleaseHold();
  run->PhysicsSteps(1);
  EXPECT_EQ(BombsOut(), 1);
  EXPECT_FALSE(trainee->CanThrow());
  EXPECT_FALSE(Shown("/Player/hand/bomb"));
  EXPECT_TRUE(run->Get<engine::Animator>("/Player")->GetBool("Throw"));
  run->Frames(1);
  EXPECT_FALSE(Shown("/Aimer"));

  // A release during the cooldown shows the aim panel and throws nothing; walking now hides it (play phase).
  stick->Hold({0, 1});
  run->PhysicsSteps(2);
  EXPECT_FALSE(Shown("/AimCanvas"));
  stick->ReleaseHold();
  run->PhysicsSteps(1);
  EXPECT_TRUE(Shown("/AimCanvas"));
  EXPECT_EQ(BombsOut(), 1);
  EXPECT_FALSE(Shown("/MoveCanvas"));

  // After the cooldown the hand stays empty at rest; the first walking step hands out the next bomb at once.
  run->AdvanceSeconds(1.1);
  EXPECT_FALSE(trainee->HasMoved());
  EXPECT_FALSE(trainee->CanThrow());
  EXPECT_FALSE(Shown("/Player/hand/bomb"));
  EXPECT_FALSE(run->Get<engine::Animator>("/Player")->GetBool("Throw"));
  stick->Hold({0, 1});
  run->PhysicsSteps(1);
  EXPECT_TRUE(trainee->CanThrow());
  EXPECT_TRUE(Shown("/Player/hand/bomb"));
}

TEST_F(Training, AThrownBombBurnsTheTargetAndCountsItOnce) {
  Build(2, testing::TargetAt("Target", 0, 8) + testing::TargetAt("Bush", 2, 8, false));
  WalkToFirstBomb();
  stick->ReleaseHold();
  run->AdvanceSeconds(2);  // the bomb lands on the target: its contact and its blast both reach it
  auto* renderer = run->Get<engine::MeshRenderer>("/Target");
  ASSERT_FALSE(renderer->materials.empty());
  EXPECT_EQ(renderer->materials[0].name, "Asphalt");
  EXPECT_TRUE(Shown("/Target/Flames"));
  EXPECT_FALSE(run->Get<engine::OffScreenIndicator>("/Target")->Enabled());
  EXPECT_EQ(trainee->CurrentTarget(), 1);
  EXPECT_TRUE(run->Get<ObjectBehaviour>("/Target")->blasted);
  // A prop in the blast only burns.
  EXPECT_EQ(run->Get<engine::MeshRenderer>("/Bush")->materials[0].name, "Asphalt");
  EXPECT_TRUE(run->Get<engine::OffScreenIndicator>("/Bush")->Enabled());

  // Hit again: the look is given again, the count stays.
  run->Find("/Target/Flames")->SetActive(false);
  run->Get<ObjectBehaviour>("/Target")->DoAction();
  EXPECT_TRUE(Shown("/Target/Flames"));
  EXPECT_EQ(trainee->CurrentTarget(), 1);
}

TEST_F(Training, CompletionAfterTotalTargetScalesThePanelInAfterASecond) {
  struct Case {
    int totalTarget;
    int hitsToComplete;
  };
  const Case cases[] = {{2, 2}, {0, 1}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "totalTarget " << c.totalTarget);
    Build(c.totalTarget,
          testing::TargetAt("A", -20, 20) + testing::TargetAt("B", 20, 20) + testing::TargetAt("C", 0, 30));
    const char* targets[] = {"/A", "/B", "/C"};
    for (int i = 0; i < c.hitsToComplete - 1; ++i) run->Get<ObjectBehaviour>(targets[i])->DoAction();
    run->AdvanceSeconds(2);
    EXPECT_FALSE(Shown("/Complete"));

    run->Get<ObjectBehaviour>(targets[c.hitsToComplete - 1])->DoAction();
    run->AdvanceSeconds(0.95);
    EXPECT_FALSE(Shown("/Complete"));
    EXPECT_FALSE(saved_keys::TrainingSeen().Exists());
    run->AdvanceSeconds(0.3);  // 0.25 s into the half-second tween from 0.2
    ASSERT_TRUE(Shown("/Complete"));
    EXPECT_EQ(saved_keys::TrainingSeen().Read(), 1) << "a finished training is not opened again at start";
    const float half = run->Find("/Complete")->GetTransform().LocalScale().x;
    EXPECT_GT(half, 0.4f);
    EXPECT_LT(half, 0.8f);
    run->AdvanceSeconds(0.4);
    EXPECT_EQ(run->Find("/Complete")->GetTransform().LocalScale(), Vec3(1));

    // A further target starts the completion again: hidden and shrunk, it comes back to full size.
    run->Find("/Complete")->SetActive(false);
    run->Find("/Complete")->GetTransform().SetLocalScale(Vec3(0.2f));
    run->Get<ObjectBehaviour>("/C")->DoAction();
    run->AdvanceSeconds(1.6);
    EXPECT_TRUE(Shown("/Complete"));
    EXPECT_EQ(run->Find("/Complete")->GetTransform().LocalScale(), Vec3(1));
  }
}

TEST(TrainingControls, SkipLoadsHexagonAndRetryReloadsByBuildIndex) {
  engine::testing::TempDir dir;
  const std::filesystem::path root(engine::Content::Default().Root());
  for (const char* shared : {"templates", "materials", "animators", "clips", "sounds", "sprites"}) {
    std::filesystem::create_directory_symlink(root / shared, dir.Path() / shared);
  }
  std::filesystem::create_directory(dir.Path() / "scenes");
  std::ofstream(dir.Path() / "build.json") << R"({"scenes": ["Hexagon", "Training"]})";
  std::ofstream(dir.Path() / "scenes" / "Hexagon.json") << R"({"objects": []})";
  std::ofstream(dir.Path() / "scenes" / "Training.json") << testing::TrainingScene(2);
  testing::TrainingContent content(dir.Path().string());

  testing::GameRunner run;
  engine::World& world = run.GetWorld();
  world.SetContent(&content);
  ASSERT_TRUE(world.LoadSceneFile(content.SceneAt(1)->path, 1).Ok()) << run.Log().Dump();
  run.Frames(1);
  engine::Ref<PlayerTraining> first = run.Get<PlayerTraining>("/Player");
  first->TargetDown();

  first->Retry();
  run.Frames(1);
  EXPECT_FALSE(first.Exists());
  EXPECT_EQ(world.ActiveScene().name, "Training");
  EXPECT_EQ(world.ActiveSceneBuildIndex(), 1);
  run.Frames(1);
  PlayerTraining* again = run.Get<PlayerTraining>("/Player");
  EXPECT_EQ(again->CurrentTarget(), 0);

  EXPECT_FALSE(saved_keys::TrainingSeen().Exists());
  again->SkipTraining();
  EXPECT_EQ(saved_keys::TrainingSeen().Read(), 1);
  run.Frames(1);
  EXPECT_EQ(world.ActiveScene().name, "Hexagon");
  EXPECT_EQ(world.ActiveSceneBuildIndex(), 0);
}

}  // namespace
}  // namespace game
