// The exit report describes the last match the match controller decided, with that match's kills.

#include "app/exit_report.h"

#include <gtest/gtest.h>

#include "game/match/game_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/game/game_runner.h"
#include "tests/game/ui/screen_scene.h"

namespace app {
namespace {

using game::GameManager;

/// Taps play and lets the menu slide away; the report watches every frame.
void StartMatch(game::testing::GameRunner& run, ExitReport& report) {
  run.Frames(1);
  game::UIManager::instance->StartGame();
  for (int i = 0; i < 60; ++i) {
    run.Frames(1);
    report.AfterFrame();
  }
}

void Frame(game::testing::GameRunner& run, ExitReport& report) {
  run.Frames(1);
  report.AfterFrame();
}

// The player's death and then every enemy's in one frame: the match is lost, and the kills after the loss do
// not count (a loss reading 2/2 would look like a win).
TEST(ExitReport, TakesTheDecidedOutcomeAndTheKillsBeforeIt) {
  game::testing::GameRunner run(game::testing::ScreenScene());
  ExitReport report(run.GetWorld());
  StartMatch(run, report);
  EXPECT_EQ(report.Outcome(), "none");
  EXPECT_EQ(report.Enemies(), 2);
  GameManager::instance->PlayerLose();
  GameManager::instance->EnemyDied();
  GameManager::instance->EnemyDied();
  Frame(run, report);
  EXPECT_EQ(report.Outcome(), "lost");
  EXPECT_EQ(report.Kills(), 0);
  EXPECT_EQ(report.Build(0)["outcome"], "lost");
  EXPECT_EQ(report.Build(0)["kills"], 0);
}

// Over two matches the report keeps the first one's outcome and kills while the second is undecided, then
// describes the second.
TEST(ExitReport, DescribesTheLastDecidedMatch) {
  game::testing::GameRunner run(game::testing::ScreenScene());
  engine::World& world = run.GetWorld();
  ExitReport report(world);
  StartMatch(run, report);
  GameManager::instance->EnemyDied();
  GameManager::instance->PlayerLose();
  Frame(run, report);
  ASSERT_EQ(report.Outcome(), "lost");
  EXPECT_FALSE(report.ReloadedAfterMatch());

  ASSERT_TRUE(world.LoadSceneText(game::testing::ScreenScene(), "Again").Ok()) << run.Log().Dump();
  EXPECT_TRUE(report.ReloadedAfterMatch());
  StartMatch(run, report);
  EXPECT_EQ(report.Outcome(), "lost");
  EXPECT_EQ(report.Kills(), 1) << "an undecided match does not replace a decided one";

  GameManager::instance->EnemyDied();
  GameManager::instance->EnemyDied();
  Frame(run, report);
  EXPECT_EQ(report.Outcome(), "won");
  EXPECT_EQ(report.Kills(), 2);
  EXPECT_EQ(report.Build(0)["kills"], 2);
}

}  // namespace
}  // namespace app
