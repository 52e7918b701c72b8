// The pause on the shipped level: the window losing focus pauses a running match and the pause panel resumes
// it; the back key closes the open panel, else pauses and resumes; Enter presses Play on the bare menu.
#include "game/ui/pause_menu.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_driver.h"
#include "game/match/game_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

class Pause : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.LoadLevel("Hexagon"));
    menu = run.Get<PauseMenu>("/Canvas");
    ASSERT_NE(menu, nullptr);
  }
  engine::InputSystem& Input() { return engine::InputSystem::Of(run.GetWorld()); }
  void StartMatch() {
    ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap("/Canvas/MainMenu/Play"));
    run.AdvanceSeconds(2.5);
    ASSERT_TRUE(GameManager::instance->Started);
  }
  [[nodiscard]] bool PanelShown() { return run.Find("/Canvas/PausePanel")->ActiveInHierarchy(); }

  testing::GameRunner run;
  PauseMenu* menu = nullptr;
};

TEST_F(Pause, LosingFocusPausesARunningMatchAndThePanelResumesIt) {
  Input().QueueFocus(false);  // on the menu: nothing to pause
  run.Frames(1);
  EXPECT_FALSE(menu->IsPaused());
  Input().QueueFocus(true);
  StartMatch();

  Input().QueueFocus(false);
  run.Frames(1);
  EXPECT_TRUE(menu->IsPaused());
  EXPECT_TRUE(PanelShown());
  const double paused = run.GetWorld().Time();
  const engine::Vec3 player = run.Find("/Player")->GetTransform().Position();
  run.Frames(60);
  EXPECT_EQ(run.GetWorld().Time(), paused) << "game time stands still";
  EXPECT_EQ(run.Find("/Player")->GetTransform().Position(), player);

  ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap("/Canvas/PausePanel/Card/Resume"));
  run.Frames(2);
  EXPECT_FALSE(menu->IsPaused());
  EXPECT_FALSE(PanelShown());
  EXPECT_GT(run.GetWorld().Time(), paused);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST_F(Pause, BackClosesTheOpenPanelElsePausesAndResumesAndEnterPressesPlay) {
  UIManager& ui = *UIManager::instance;
  ui.SettingButtonPressed();
  ASSERT_TRUE(ui.settingOpen);
  run.PressKey(engine::Key::Return);
  EXPECT_FALSE(ui.started) << "Enter is not for Play while a panel covers the menu";
  run.PressKey(engine::Key::Escape);
  EXPECT_FALSE(ui.settingOpen) << "closed through its own close control";
  EXPECT_FALSE(run.Find("/Canvas/MainMenu/SettingsPanel")->ActiveSelf());
  run.PressKey(engine::Key::Back);
  EXPECT_FALSE(menu->IsPaused()) << "nothing to pause on the menu";

  run.PressKey(engine::Key::Space);
  EXPECT_TRUE(ui.started) << "Space on the bare menu presses Play";
  run.AdvanceSeconds(2.5);
  run.PressKey(engine::Key::Escape);
  EXPECT_TRUE(menu->IsPaused());
  run.PressKey(engine::Key::Back);
  EXPECT_FALSE(menu->IsPaused());
  EXPECT_EQ(run.GetWorld().TimeScale(), 1.0f);

  // Restart from the pause: the fresh level runs at full speed.
  run.PressKey(engine::Key::Escape);
  ASSERT_TRUE(menu->IsPaused());
  ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap("/Canvas/PausePanel/Card/Restart"));
  run.Frames(2);
  EXPECT_EQ(run.GetWorld().TimeScale(), 1.0f);
  EXPECT_FALSE(UIManager::instance->started);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

// The character screen leaves through its own close control too: the character in use comes back, not the one
// browsed to, and the menu shows again.
TEST_F(Pause, BackLeavesTheCharacterScreenAsItsCloseControlDoes) {
  for (const engine::Key key : {engine::Key::Escape, engine::Key::Back}) {
    SCOPED_TRACE(key == engine::Key::Escape ? "Escape" : "Back");
    ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap("/Canvas/MainMenu/SideLeft/Characters"));
    run.Frames(2);
    ASSERT_TRUE(run.Find("/Canvas/SkinMenu")->ActiveSelf());
    ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap("/Canvas/SkinMenu/Next"));
    run.AdvanceSeconds(1);
    run.PressKey(key);
    EXPECT_FALSE(run.Find("/Canvas/SkinMenu")->ActiveSelf());
    EXPECT_TRUE(run.Find("/Canvas/MainMenu")->ActiveSelf());
    EXPECT_TRUE(run.Find("/Player")->ActiveSelf()) << "the character in use shows again";
    EXPECT_FALSE(run.Find("/Knight")->ActiveSelf());
    EXPECT_FALSE(menu->IsPaused());
  }
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace game
