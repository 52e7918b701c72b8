// The screens of a match on the shipped level at every window shape the game meets, portrait phones, a 3:4
// tablet and a landscape window: the main menu, the HUD, the pause panel and the end panel after a win and a
// loss; and the training's HUD, pause panel and completion panel. Every control lies inside the window, and
// no two overlap unless one holds the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/match/game_manager.h"
#include "game/training/player_training.h"
#include "game/ui/pause_menu.h"
#include "game/ui/ui_manager.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

bool IsUnder(const engine::SceneObject& object, const engine::SceneObject& root) {
  for (const engine::Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
    if (&t->Owner() == &root) return true;
  }
  return false;
}

/// The graphics drawn now under any of `roots`: each inside the window, and no two overlapping unless one
/// holds the other (edges that meet are no overlap).
void CheckControls(testing::GameRunner& run, const std::vector<std::string>& roots, engine::Vec2 screen) {
  std::vector<const engine::Graphic*> shown;
  for (const engine::Graphic* g : engine::UiSystem::Of(run.GetWorld()).DrawList()) {
    for (const std::string& root : roots) {
      if (IsUnder(g->Object(), *run.Find(root))) {
        shown.push_back(g);
        break;
      }
    }
  }
  ASSERT_FALSE(shown.empty());
  auto rectOf = [](const engine::Graphic* g) {
    return g->Object().GetComponent<engine::RectTransform>()->ScreenRect();
  };
  for (const engine::Graphic* g : shown) {
    const engine::UiRect r = rectOf(g);
    const std::string path = g->Object().Path();
    EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= screen.x + 0.5f &&
                r.max.y <= screen.y + 0.5f)
        << path << " leaves the screen: " << r.min.x << "," << r.min.y << " to " << r.max.x << "," << r.max.y;
  }
  constexpr float kTouch = 0.5f;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const engine::SceneObject& a = shown[i]->Object();
      const engine::SceneObject& b = shown[j]->Object();
      if (IsUnder(a, b) || IsUnder(b, a)) continue;
      // The wheel's arrow sweeps over the zones and their labels: that is what it is for.
      if (a.Name() == "Arrow" || b.Name() == "Arrow") continue;
      const engine::UiRect p = rectOf(shown[i]), q = rectOf(shown[j]);
      const bool overlap = p.min.x < q.max.x - kTouch && q.min.x < p.max.x - kTouch &&
                           p.min.y < q.max.y - kTouch && q.min.y < p.max.y - kTouch;
      EXPECT_FALSE(overlap) << a.Path() << " and " << b.Path();
    }
  }
}

const struct {
  const char* shape;
  engine::Vec2 size;  ///< window pixels
} kShapes[] = {
    {"small phone", {540, 960}},       {"phone", {720, 1280}},
    {"tall phone", {1080, 2400}},      {"3:4 tablet", {1536, 2048}},
    {"landscape window", {1280, 720}},
};

TEST(ScreenLayout, MenuHudPauseAndEndPanelsFitEveryShape) {
  for (const auto& s : kShapes) {
    for (bool won : {true, false}) {
      SCOPED_TRACE(std::string(s.shape) + (won ? ", won" : ", lost"));
      testing::GameRunner run;
      run.GetWorld().SetScreenSize(s.size);
      ASSERT_TRUE(run.LoadLevel("Hexagon"));
      if (won) {
        SCOPED_TRACE("main menu");
        CheckControls(run, {"/Canvas/MainMenu"}, s.size);
      }
      UIManager::instance->StartGame();
      run.AdvanceSeconds(2.5);
      {
        SCOPED_TRACE("HUD");
        CheckControls(run, {"/Canvas/DeathCounter"}, s.size);
      }
      run.Get<PauseMenu>("/Canvas")->Pause();
      run.Frames(1);
      {
        SCOPED_TRACE("pause panel");
        CheckControls(run, {"/Canvas/PausePanel/Card"}, s.size);
      }
      run.Get<PauseMenu>("/Canvas")->Resume();
      if (won) {
        for (int i = 0; i < GameManager::instance->totalEnemies; ++i) GameManager::instance->EnemyDied();
      } else {
        GameManager::instance->PlayerLose();
      }
      run.AdvanceSeconds(11);  // the panel has grown and the decline control shows
      SCOPED_TRACE("end panel");
      CheckControls(run, {"/Canvas/EndPanel"}, s.size);
      EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
    }
  }
}

// The training's pause button shares the top edge with its title, its skip control and the instruction.
TEST(ScreenLayout, TrainingHudPauseAndCompletionPanelsFitEveryShape) {
  for (const auto& s : kShapes) {
    SCOPED_TRACE(s.shape);
    testing::GameRunner run;
    run.GetWorld().SetScreenSize(s.size);
    ASSERT_TRUE(run.LoadLevel(PlayerTraining::kTrainingScene));
    {
      SCOPED_TRACE("HUD");
      CheckControls(run,
                    {"/Canvas/PauseButton", "/Canvas/Skip", "/Canvas/Title", "/Canvas/MoveCanvas/Backing"},
                    s.size);
    }
    PauseMenu& pause = *run.Get<PauseMenu>("/Canvas");
    pause.Pause();
    run.Frames(1);
    ASSERT_TRUE(pause.IsPaused());
    {
      SCOPED_TRACE("pause panel");
      CheckControls(run, {"/Canvas/PausePanel/Card"}, s.size);
    }
    pause.Resume();
    PlayerTraining& trainee = *run.Get<PlayerTraining>("/Player");
    for (int i = 0; i < trainee.totalTarget; ++i) trainee.TargetDown();
    run.AdvanceSeconds(2);
    SCOPED_TRACE("completion panel");
    CheckControls(run,
                  {"/Canvas/TrainingComplete/Card", "/Canvas/Skip", "/Canvas/Title", "/Canvas/PauseButton"},
                  s.size);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

}  // namespace
}  // namespace game
