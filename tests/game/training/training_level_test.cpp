// The shipped training level: it runs cleanly, its parts are wired (the trainee on the object tagged
// "Player", a target for every one it counts, each with its arrow, the dummy a training enemy, the skip
// control shown), and a walk then a release in front of the crates burns them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/ui/joystick.h"
#include "engine/ui/off_screen_indicator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_driver.h"
#include "game/combat/object_behaviour.h"
#include "game/enemy/ai_movement.h"
#include "game/training/player_training.h"
#include "game/training/training_guide.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

using testing::GameRunner;

TEST(TrainingLevel, IsWiredAndOneWalkAndThrowCompletesIt) {
  const engine::BuildEntry* entry = engine::Content::Default().FindScene(PlayerTraining::kTrainingScene);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->index + 1, static_cast<int>(engine::Content::Default().BuildList().size())) << "last";
  GameRunner run;
  ASSERT_TRUE(run.LoadLevel(PlayerTraining::kTrainingScene, 1));
  engine::World& world = run.GetWorld();
  engine::SceneObject* player = world.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  PlayerTraining* trainee = player->GetComponent<PlayerTraining>();
  ASSERT_NE(trainee, nullptr);

  std::vector<ObjectBehaviour*> targets;
  for (ObjectBehaviour* prop : world.FindComponents<ObjectBehaviour>()) {
    if (!prop->Training) continue;
    targets.push_back(prop);
    EXPECT_EQ(prop->Object().Tag(), "Impact");
    const auto* arrow = prop->GetComponent<engine::OffScreenIndicator>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->Enabled());
  }
  EXPECT_EQ(static_cast<int>(targets.size()), trainee->totalTarget);
  EXPECT_GE(trainee->totalTarget, 2);
  const AIMovement* dummy = world.FindComponent<AIMovement>();
  ASSERT_NE(dummy, nullptr);
  EXPECT_TRUE(dummy->TrainingAi);
  EXPECT_TRUE(dummy->Enabled());

  // At rest: the walk panel with the sweeping hand, and the way out.
  EXPECT_TRUE(run.Find("/Canvas/Skip")->ActiveInHierarchy());
  EXPECT_TRUE(trainee->MoveCanvas->ActiveInHierarchy());
  const engine::RectTransform* hand = run.Get<engine::RectTransform>("/Canvas/MoveCanvas/Hand");
  ASSERT_NE(run.Get<TrainingGuide>("/Canvas/MoveCanvas/Hand"), nullptr);
  const engine::Vec2 handAt = hand->anchoredPosition;
  run.AdvanceSeconds(0.5);
  EXPECT_GT(glm::distance(hand->anchoredPosition, handAt), 20.0f) << "the hand sweeps";
  EXPECT_FALSE(trainee->TrainingCompleteCanvas->ActiveSelf());

  // Walk side to side until the bomb comes, face the crates, let go: one throw burns them all.
  engine::Joystick* stick = world.FindComponent<engine::Joystick>();
  ASSERT_NE(stick, nullptr);
  stick->Hold({1, 0});
  run.AdvanceSeconds(1);
  stick->Hold({-1, 0});
  run.AdvanceSeconds(2);
  stick->Hold({1, 0});
  for (int step = 0; !trainee->CanThrow(); ++step) {
    ASSERT_LT(step, 200) << "walking never handed out the bomb";
    run.PhysicsSteps(1);
  }
  stick->Hold({0, 1});
  run.AdvanceSeconds(0.4);
  stick->ReleaseHold();
  run.AdvanceSeconds(3);
  EXPECT_EQ(trainee->CurrentTarget(), trainee->totalTarget) << "the throw at the spot reaches every crate";
  run.AdvanceSeconds(1.5);
  ASSERT_TRUE(trainee->TrainingCompleteCanvas->ActiveInHierarchy());

  // Play goes on under the completion panel: a drag beside its buttons still walks.
  engine::UiDriver ui(world);
  ui.Press({540, 300});
  run.Frames(1);
  ui.Drag({740, 300});
  run.Frames(2);
  EXPECT_GT(stick->Direction().x, 0.5f);
  ui.Release({740, 300});
  run.Frames(1);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  EXPECT_EQ(run.Log().Count(engine::LogLevel::Warning), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace game
