// The standing hazards of the shipped levels (glove traps, cars) keep still on the menu, run once the match
// has started and stop when it is decided, as the sky drops do.
#include "game/hazards/match_hazards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui_driver.h"
#include "game/match/game_manager.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

TEST(MatchHazards, GlovesAndCarsRunOnlyWhileTheMatchRuns) {
  const struct {
    const char* level;
    std::vector<const char*> moving;  ///< objects that move while the hazards run
  } cases[] = {
      {"Traffic", {"/CarA", "/CarC"}},
      {"Gloves", {"/GloveW0/Glove", "/GloveE0/Glove"}},
      {"Mayhem", {"/CarA", "/GloveNE/Glove"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    testing::GameRunner run;
    ASSERT_TRUE(run.LoadLevel(c.level));
    const auto where = [&] {
      std::vector<engine::Vec3> at;
      for (const char* path : c.moving) at.push_back(run.Find(path)->GetTransform().Position());
      return at;
    };
    const std::vector<engine::Vec3> onTheMenu = where();
    run.AdvanceSeconds(5);
    EXPECT_EQ(where(), onTheMenu) << "still on the menu";

    ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap("/Canvas/MainMenu/Play"));
    run.AdvanceSeconds(6);
    ASSERT_TRUE(GameManager::instance->Started);
    const std::vector<engine::Vec3> running = where();
    for (std::size_t i = 0; i < running.size(); ++i)
      EXPECT_GT(glm::distance(running[i], onTheMenu[i]), 0.1f) << c.moving[i] << " runs in the match";

    GameManager::instance->PlayerLose();
    run.Frames(1);
    const std::vector<engine::Vec3> decided = where();
    run.AdvanceSeconds(3);
    EXPECT_EQ(where(), decided) << "stopped with the match";
  }
}

}  // namespace
}  // namespace game
