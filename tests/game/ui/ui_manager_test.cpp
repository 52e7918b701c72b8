/*
 * Checks what a tap on Play, a kill and a stored coin balance do to the match screen built by
 * ScreenScene. Each run gets its own GameRunner, moves time on by frames or seconds, then reads
 * rectangles, active flags and label texts back. The match starts either by a tap through
 * UiDriver, which also covers the button's wiring, or by calling UIManager::StartGame directly.
 * The time checks count from that start, so adding or moving a step shifts what the later lines
 * see.
 */
#include "game/ui/ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_driver.h"
#include "game/base/saved_keys.h"
#include "game/match/game_manager.h"
#include "tests/game/game_runner.h"
#include "tests/game/play_recorder.h"
#include "tests/game/ui/screen_scene.h"

namespace game {
namespace {

using engine::Vec2;
using testing::ScreenOptions;
using testing::ScreenScene;

// Returns a copy, so a position read earlier does not follow the panel. The path must name an
// object with a RectTransform, as the result of Get is used at once.
Vec2 Anchored(testing::GameRunner& run, const char* path) {
  return run.Get<engine::RectTransform>(path)->anchoredPosition;
}

TEST(MatchStart, PlayTappedTwiceClicksCallsAndTweensOnce) {
  testing::GameRunner run(ScreenScene());
  testing::PlayRecorder sounds(run.GetWorld());
  run.Frames(1);
  engine::UiDriver ui(run.GetWorld());
  GameManager* gm = GameManager::instance.Get();

  ASSERT_TRUE(ui.Tap("/Canvas/Play"));
  run.Frames(1);
  ASSERT_TRUE(gm->Started);
  ASSERT_TRUE(UIManager::instance->started);
  // Taken one frame after the tap, as the baseline for the count after the second tap. The
  // counter's slide is not part of the four.
  const std::size_t tweens = engine::TweenSystem::Of(run.GetWorld()).ActiveCount();
  EXPECT_EQ(tweens, 4u);  // one per panel
  // Let the match controller take a second call, so only the screen's own guard can hold it back.
  gm->Started = false;
  // The button must still accept the tap; otherwise the checks below would pass without the guard
  // being tried.
  ASSERT_TRUE(ui.Tap("/Canvas/Play"));
  run.Frames(1);
  // Had the second tap got through, the match controller would have set this flag again.
  EXPECT_FALSE(gm->Started);
  EXPECT_EQ(sounds.Count("ButtonSound"), 1);
  EXPECT_EQ(engine::TweenSystem::Of(run.GetWorld()).ActiveCount(), tweens);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(MatchStart, ATapInTheVeryFirstFrameStillHandsOver) {
  testing::GameRunner run(ScreenScene());
  testing::PlayRecorder sounds(run.GetWorld());
  ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap("/Canvas/Play"));  // before the first-frame hooks run
  run.Frames(1);
  EXPECT_TRUE(GameManager::instance->Started);
  EXPECT_EQ(sounds.Count("ButtonSound"), 1);
  // One second is enough for the menu to go: the next test finds it still up at 0.4 s and gone by
  // 0.85 s.
  run.AdvanceSeconds(1);
  EXPECT_FALSE(run.Find("/Canvas/Menu")->ActiveSelf());
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(MatchStart, PanelsLeaveToAbsoluteTargetsAndTheCounterSlidesIn) {
  // The starts differ from zero so that a relative move would show: Left starts at x 100, and an
  // offset of -500 would leave it at -400, not -500. The other coordinate of each panel keeps its
  // start value.
  const struct {
    const char* panel;
    Vec2 target;  ///< absolute, whatever the panel's start
  } cases[] = {
      {"/Canvas/Left", {-500, 300}},
      {"/Canvas/Right", {500, 0}},
      {"/Canvas/Top", {40, 500}},
      {"/Canvas/Bottom", {30, -500}},
  };
  testing::GameRunner run(ScreenScene());
  run.Frames(1);
  UIManager::instance->StartGame();
  run.AdvanceSeconds(0.4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    EXPECT_TRUE(run.Find(c.panel)->ActiveSelf());  // still sliding, side by side
    EXPECT_NE(Anchored(run, c.panel), c.target);
  }
  EXPECT_TRUE(run.Find("/Canvas/Menu")->ActiveSelf());
  // Compared exactly, because the counter must not have begun to move while the panels are
  // sliding.
  EXPECT_EQ(Anchored(run, "/Canvas/Counter"), Vec2(70, 300));

  run.AdvanceSeconds(0.45);  // 0.85 s after the tap
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    EXPECT_NEAR(Anchored(run, c.panel).x, c.target.x, 1e-3f);
    EXPECT_NEAR(Anchored(run, c.panel).y, c.target.y, 1e-3f);
    EXPECT_FALSE(run.Find(c.panel)->ActiveSelf());
  }
  EXPECT_FALSE(run.Find("/Canvas/Menu")->ActiveSelf());
  EXPECT_GT(Anchored(run, "/Canvas/Counter").y, -120);

  // 0.4 + 0.45 + 0.8 makes 1.65 s, just past the end of the counter's slide.
  run.AdvanceSeconds(0.8);  // the counter settles 1.6 s after the tap
  EXPECT_NEAR(Anchored(run, "/Canvas/Counter").x, 70, 1e-4f);
  EXPECT_NEAR(Anchored(run, "/Canvas/Counter").y, UIManager::kCounterInGameY, 1e-3f);
  // Kills over enemies: the default scene has two, and none has died yet.
  EXPECT_EQ(UIManager::instance->CounterText(), "0/2");
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(MatchStart, EmptyPanelListsStillHandOver) {
  // Only the four lists are left out; the rectangles stay in the scene. The handover therefore
  // cannot wait for a panel's tween to finish.
  testing::GameRunner run(ScreenScene({.panels = false}));
  run.Frames(1);
  UIManager::instance->StartGame();
  run.AdvanceSeconds(2);
  EXPECT_TRUE(GameManager::instance->Started);
  EXPECT_FALSE(run.Find("/Canvas/Menu")->ActiveSelf());
  EXPECT_NEAR(Anchored(run, "/Canvas/Counter").y, UIManager::kCounterInGameY, 1e-3f);
  EXPECT_TRUE(run.Find("/Canvas/Left")->ActiveSelf());  // in no list: left alone
  EXPECT_EQ(Anchored(run, "/Canvas/Left"), Vec2(100, 300));
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(KillCounter, TwoQuickKillsPulseBackToTheRestScale) {
  testing::GameRunner run(ScreenScene());
  run.Frames(1);
  UIManager::instance->StartGame();
  run.AdvanceSeconds(1);
  engine::Transform& counter = run.Find("/Canvas/Counter")->GetTransform();
  // The rest scale has to be the scene's 0.8 and not 1, since the pulses must return to it.
  EXPECT_EQ(UIManager::instance->startScoreScale, engine::Vec3(0.8f));

  GameManager::instance->EnemyDied();
  run.AdvanceSeconds(0.1);
  EXPECT_EQ(UIManager::instance->CounterText(), "1/2");
  const float duringFirst = counter.LocalScale().x;
  EXPECT_GT(duringFirst, 0.8f);
  // This comes 0.1 s into the first pulse, while the counter is enlarged. If the rest scale were
  // read from the transform at that moment, the counter would settle above 0.8.
  GameManager::instance->EnemyDied();  // within the first pulse's 0.25 s
  float largest = duringFirst;
  // Going frame by frame catches the peak, which one long advance would step over.
  for (int i = 0; i < 60; ++i) {
    run.Frames(1);
    largest = std::max(largest, counter.LocalScale().x);
  }
  EXPECT_GT(largest, 0.8f + 0.15f);
  EXPECT_EQ(UIManager::instance->CounterText(), "2/2");
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(counter.LocalScale()[axis], 0.8f, 1e-5f) << axis;
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(CoinLabels, ShowTheStoredBalanceOnTheFirstFrame) {
  const struct {
    const char* what;
    int stored;  ///< -1: no key (a fresh install)
    const char* shown;
  } cases[] = {
      {"fresh install", -1, "0"},
      {"stored balance", 1234, "1234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::GameRunner run(ScreenScene());
    // Written after the runner exists but before its first frame, which is when the labels must
    // pick the balance up. With -1 the key stays unwritten.
    if (c.stored >= 0) saved_keys::Coins().Write(c.stored);
    run.Frames(1);
    EXPECT_EQ(run.Get<engine::TextLabel>("/Canvas/Coins")->Text(), c.shown);
    // This label sits inside the end panel, which is inactive in the scene, and must be filled in
    // all the same.
    EXPECT_EQ(run.Get<engine::TextLabel>("/Canvas/EndPanel/Coins")->Text(), c.shown);
  }
}

}  // namespace
}  // namespace game
