/*
 * Plays matches in a headless scene through the GameManager and UIManager singletons and checks
 * what follows a win or a loss: when the end panel and its decline button appear, how the award
 * reaches the saved balance and then the labels, and what a restart resets. Most tests start the
 * match with StartMatch, report deaths to GameManager and then advance game time. The last two
 * leave the match unstarted and ask UIManager for a rewarded video, with and without the component
 * it needs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/ads/ads_service.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_driver.h"
#include "game/base/saved_keys.h"
#include "game/match/game_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/game/game_runner.h"
#include "tests/game/play_recorder.h"
#include "tests/game/ui/screen_scene.h"
#include "tests/support/temp_dir.h"

namespace game {
namespace {

using testing::ScreenOptions;
using testing::ScreenScene;

// One step of run.Frames, used as the tolerance for events that can only be noticed after a frame
// has run.
constexpr double kFrame = engine::World::kHeadlessFrameTime;
constexpr int kMaxCoins = std::numeric_limits<int>::max();

/// Taps play and lets the menu slide away.
void StartMatch(testing::GameRunner& run) {
  // A frame has to run before the singleton is used on the next line.
  run.Frames(1);
  UIManager::instance->StartGame();
  run.AdvanceSeconds(1);
}

TEST(EndScreens, PanelDeclineAndAwardFollowTheTimeline) {
  // The scene has two enemies, so two deaths win. A win pays 50 (7 + 50 = 57) and a loss 20 (7 +
  // 20 = 27); the decline button follows the panel by 4 s in each case. In the last case, 20 added
  // to kMaxCoins - 5 would overflow an int, so the balance must stop at kMaxCoins.
  const struct {
    const char* what;
    std::function<void()> decide;
    double panelAt;    ///< s after the deciding event
    double declineAt;  ///< s after the deciding event
    int startCoins;
    int coinsAfter;   ///< the balance the moment the panel opens
    int failedClips;  ///< LevelFailed plays: the win screen plays it too
  } cases[] = {
      {"win",
       [] {
         GameManager::instance->EnemyDied();
         GameManager::instance->EnemyDied();
       },
       6, 10, 7, 57, 1},
      {"loss", [] { GameManager::instance->PlayerLose(); }, 4, 8, 7, 27, 0},
      {"award saturates", [] { GameManager::instance->PlayerLose(); }, 4, 8, kMaxCoins - 5, kMaxCoins, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::GameRunner run(ScreenScene());
    testing::PlayRecorder sounds(run.GetWorld());
    // Written before the first frame runs, so the match begins with this balance.
    saved_keys::Coins().Write(c.startCoins);
    StartMatch(run);
    engine::SceneObject* panel = run.Find("/Canvas/EndPanel");
    engine::SceneObject* decline = run.Find("/Canvas/EndPanel/Nothanks");
    engine::SceneObject* counter = run.Find("/Canvas/Counter");

    c.decide();
    const double decided = run.GetWorld().Time();
    // -1 means not seen yet. It also makes the lower bounds below fail if the panel or the button
    // never appears.
    double panelTime = -1;
    double declineTime = -1;
    // Runs half a second past the expected time, so a late button is still recorded and fails on
    // its upper bound.
    while (run.GetWorld().Time() < decided + c.declineAt + 0.5) {
      run.Frames(1);
      const double t = run.GetWorld().Time() - decided;
      if (panelTime < 0 && panel->ActiveSelf()) {
        panelTime = t;
        EXPECT_EQ(saved_keys::Coins().Read(), c.coinsAfter);  // paid as it opens
        EXPECT_FALSE(counter->ActiveSelf());
        EXPECT_FALSE(decline->ActiveSelf());
      }
      // panelTime is already set in the frame that opens the panel, so these checks cover only the
      // frames before it.
      if (panelTime < 0) {
        EXPECT_TRUE(counter->ActiveSelf()) << "the counter goes with the panel, not earlier; t = " << t;
        EXPECT_EQ(saved_keys::Coins().Read(), c.startCoins);
      }
      if (declineTime < 0 && decline->ActiveSelf()) declineTime = t;
    }
    // An event is seen at the end of the frame it falls in, up to one kFrame late, and 1e-6
    // absorbs rounding: a win's panel must appear between 6 and 6 + kFrame.
    EXPECT_GE(panelTime, c.panelAt - 1e-6);
    EXPECT_LE(panelTime, c.panelAt + kFrame + 1e-6);
    EXPECT_GE(declineTime, c.declineAt - 1e-6);
    EXPECT_LE(declineTime, c.declineAt + kFrame + 1e-6);
    EXPECT_EQ(panel->GetTransform().LocalScale(), engine::Vec3(1));
    EXPECT_EQ(sounds.Count("LevelFailed"), c.failedClips);
    EXPECT_EQ(saved_keys::Coins().Read(), c.coinsAfter);
    EXPECT_EQ(run.Get<engine::TextLabel>("/Canvas/Coins")->Text(), std::to_string(c.coinsAfter));
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST(EndScreens, TheTitleSaysWhoWonAndALostMatchNeverReadsAsAWin) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    testing::GameRunner run(ScreenScene());
    StartMatch(run);
    auto* counter = run.Get<engine::RichTextLabel>("/Canvas/Counter");
    // Kept from before the result, to show later that a win leaves the counter's colour alone.
    const engine::Color counterColor = counter->color;
    if (won) {
      GameManager::instance->EnemyDied();
      GameManager::instance->EnemyDied();
    } else {
      GameManager::instance->EnemyDied();
      GameManager::instance->PlayerLose();
      // Both enemies fall after the death: the counter does not go on to read as a win, and is marked.
      GameManager::instance->EnemyDied();
      // Only the kill before PlayerLose counts; adding the later one would show 2/2.
      EXPECT_EQ(counter->Text(), "1/2");
      EXPECT_EQ(counter->color, UIManager::instance->defeatColor);
    }
    // Long enough for either panel, which opens after 6 s on a win and 4 s on a loss.
    run.AdvanceSeconds(6.5);
    auto* title = run.Get<engine::TextLabel>("/Canvas/EndPanel/Title");
    EXPECT_EQ(title->Text(), won ? "VICTORY" : "DEFEAT");
    EXPECT_EQ(title->color, won ? UIManager::instance->victoryColor : UIManager::instance->defeatColor);
    if (won) {
      EXPECT_EQ(counter->color, counterColor);
    }
  }
}

TEST(EndScreens, ArrivingCoinsCountUpOnTheBalanceWithTheCoinSound) {
  // An award of 600 on a balance of 400 gives 1000, a range wide enough to catch values in
  // between.
  testing::GameRunner run(ScreenScene({.wonCoin = 600}));
  testing::PlayRecorder sounds(run.GetWorld());
  saved_keys::Coins().Write(400);
  StartMatch(run);
  EXPECT_EQ(UIManager::instance->ShownCoins(), 400);
  GameManager::instance->EnemyDied();
  GameManager::instance->EnemyDied();
  engine::SceneObject* panel = run.Find("/Canvas/EndPanel");
  while (!panel->ActiveSelf()) run.Frames(1);
  EXPECT_EQ(saved_keys::Coins().Read(), 1000) << "paid at once";
  EXPECT_EQ(sounds.Count("Coin"), 1);
  // From the old balance to the new one in kCoinCountSeconds, never backwards, on every coin label.
  int last = 400;
  bool between = false;
  // Three frames beyond the count's length, so the label has settled on 1000 when the loop ends.
  for (double t = 0; t < UIManager::kCoinCountSeconds + 3 * kFrame; t += kFrame) {
    const int shown = std::stoi(run.Get<engine::TextLabel>("/Canvas/EndPanel/Coins")->Text());
    EXPECT_GE(shown, last);
    EXPECT_LE(shown, 1000);
    // A jump straight from 400 to 1000 would pass the two checks above; only a value strictly
    // between them proves a count.
    between = between || (shown > 400 && shown < 1000);
    last = shown;
    run.Frames(1);
  }
  EXPECT_TRUE(between) << "counted, not jumped";
  EXPECT_EQ(run.Get<engine::TextLabel>("/Canvas/EndPanel/Coins")->Text(), "1000");
  EXPECT_EQ(run.Get<engine::TextLabel>("/Canvas/Coins")->Text(), "1000");
  // A purchase (a fall) shows at once, without the sound.
  saved_keys::Coins().Write(300);
  // The saved balance was changed directly, so the labels are refreshed by hand here.
  UIManager::instance->SetCoinsText();
  EXPECT_EQ(run.Get<engine::TextLabel>("/Canvas/Coins")->Text(), "300");
  // Still the one play from the award.
  EXPECT_EQ(sounds.Count("Coin"), 1);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(EndScreens, RestartLevelReloadsTheSameSceneWithTheMenuBack) {
  engine::testing::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "scenes");
  // The temporary content has no sounds of its own, so the folder is linked from the default
  // content.
  std::filesystem::create_directory_symlink(
      std::filesystem::path(engine::Content::Default().Root()) / "sounds", dir.Path() / "sounds");
  // Arena sits at index 1 behind an empty scene, so a restart that loaded the first scene would be
  // noticed.
  std::ofstream(dir.Path() / "build.json") << R"({"scenes": ["Other", "Arena"]})";
  std::ofstream(dir.Path() / "scenes" / "Other.json") << R"({"objects": []})";
  std::ofstream(dir.Path() / "scenes" / "Arena.json") << ScreenScene();
  // Built once the files exist, and declared before the runner so that it outlives the world that
  // is given its address.
  engine::Content content(dir.Path().string());

  testing::GameRunner run;
  engine::World& world = run.GetWorld();
  world.SetContent(&content);
  ASSERT_TRUE(world.LoadSceneFile(content.SceneAt(1)->path, 1).Ok()) << run.Log().Dump();
  testing::PlayRecorder sounds(world);
  StartMatch(run);
  GameManager::instance->EnemyDied();
  GameManager::instance->PlayerLose();
  // The decline button appears 8 s after a loss, so it can be tapped by now.
  run.AdvanceSeconds(8.1);
  ASSERT_EQ(UIManager::instance->CounterText(), "1/2");
  // This reference follows the old manager, so its end below shows that the scene was really
  // reloaded and not just reset.
  const engine::Ref<UIManager> before = UIManager::instance;
  // Taken as a baseline, so that only the click from the tap is checked.
  const int clicks = sounds.Count("ButtonSound");

  engine::UiDriver ui(world);
  ASSERT_TRUE(ui.Tap("/Canvas/EndPanel/Nothanks"));
  run.Frames(1);  // the click, then the load at the end of the frame
  EXPECT_EQ(sounds.Count("ButtonSound"), clicks + 1);
  EXPECT_FALSE(before.Exists());
  EXPECT_EQ(world.ActiveScene().name, "Arena");
  EXPECT_EQ(world.ActiveSceneBuildIndex(), 1);
  run.Frames(1);
  ASSERT_TRUE(UIManager::instance.Exists());
  EXPECT_FALSE(UIManager::instance->started);
  EXPECT_FALSE(GameManager::instance->Started);
  EXPECT_TRUE(run.Find("/Canvas/Menu")->ActiveSelf());
  EXPECT_TRUE(run.Find("/Canvas/Left")->ActiveSelf());
  EXPECT_EQ(run.Get<engine::RectTransform>("/Canvas/Left")->anchoredPosition, engine::Vec2(100, 300));
  EXPECT_TRUE(run.Find("/Canvas/Counter")->ActiveSelf());
  EXPECT_EQ(UIManager::instance->CounterText(), "");
  EXPECT_FALSE(run.Find("/Canvas/EndPanel")->ActiveSelf());
  // No balance is written in this test, so the label shows 0 + 20.
  EXPECT_EQ(run.Get<engine::TextLabel>("/Canvas/Coins")->Text(), "20");  // the loss award was kept

  // A new match starts from the top: the counter reads 0 of the new count.
  UIManager::instance->StartGame();
  EXPECT_EQ(UIManager::instance->CounterText(), "0/2");
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(MenuHandlers, RewardedVideoForCoinsPaysTenOnlyWhenWatched) {
  const struct {
    const char* what;
    engine::AdOutcome outcome;
    int coins;
  } cases[] = {
      {"watched to the end", engine::AdOutcome::Complete, 10},
      {"skipped", engine::AdOutcome::Skip, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::GameRunner run(ScreenScene());
    testing::PlayRecorder sounds(run.GetWorld());
    // The video must be loaded before it can be asked for, which the assertion below confirms.
    run.AdvanceSeconds(1.5);  // the service starts and a video is loaded
    engine::AdsService& ads = run.GetWorld().System<engine::AdsService>();
    ASSERT_TRUE(ads.IsLoaded("Rewarded_Android"));
    // Set before the request, as it decides how the video will end.
    ads.SetOutcome(c.outcome);
    ASSERT_TRUE(engine::CallOperation(*UIManager::instance, "ShowRewardedAds"));
    EXPECT_EQ(sounds.Count("ButtonSound"), 1);
    // Covers the video, some slack and the count-up, so the label has reached the saved balance
    // when it is read.
    run.AdvanceSeconds(ads.showSeconds + 0.5 + UIManager::kCoinCountSeconds);
    EXPECT_EQ(saved_keys::Coins().Read(), c.coins);
    EXPECT_EQ(run.Get<engine::TextLabel>("/Canvas/Coins")->Text(), std::to_string(c.coins));
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST(MenuHandlers, RewardedVideoWithoutTheAdsComponentIsReported) {
  testing::GameRunner run(ScreenScene({.rewardedAds = false}));
  run.Frames(1);
  ASSERT_TRUE(engine::CallOperation(*UIManager::instance, "ShowRewardedAds"));
  run.Frames(2);
  // An error is the expected result here, so unlike the other tests this one does not ask for an
  // error count of zero.
  EXPECT_TRUE(run.Log().Contains(engine::LogLevel::Error, "RewardedAds")) << run.Log().Dump();
  EXPECT_EQ(saved_keys::Coins().Read(), 0);
}

}  // namespace
}  // namespace game
