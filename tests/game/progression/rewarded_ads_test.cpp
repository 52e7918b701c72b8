// The rewarded video: one video always on its way, what each ending pays, the load retry that backs off and
// starts over, and the service started once per run across level reloads.
#include "game/progression/rewarded_ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text_label.h"
#include "game/base/saved_keys.h"
#include "game/progression/ads_init.h"
#include "tests/game/progression/ads_level.h"

namespace game {
namespace {

using engine::AdOutcome;
using testing::AdsLevel;

TEST(RewardedAds, PaysOnlyForACompletedVideoOfItsOwnUnit) {
  const struct {
    const char* what;
    RewardType type;
    AdOutcome outcome;
    int paid;  // coins on top of the wheel's award of 50 (paid before the video)
  } cases[] = {
      {"coins, completed", RewardType::Coins, AdOutcome::Complete, 10},
      {"coins, skipped", RewardType::Coins, AdOutcome::Skip, 0},
      {"coins, unknown ending", RewardType::Coins, AdOutcome::Unknown, 0},
      {"coins, the show fails", RewardType::Coins, AdOutcome::FailShow, 0},
      {"wheel, completed", RewardType::AdWheel, AdOutcome::Complete, 400},  // arrow at 0: 8X
      {"wheel, skipped", RewardType::AdWheel, AdOutcome::Skip, 0},
      {"wheel, unknown ending", RewardType::AdWheel, AdOutcome::Unknown, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AdsLevel level;
    testing::AdEvents events(level.Ads());
    level.Wheel()->SetCoinsAmt(50);
    level.Ads().SetNextOutcome(c.outcome);
    level.Video()->ShowAd(c.type);
    EXPECT_EQ(level.Video()->rewardType, c.type);
    level.WatchVideoAndPayment();
    EXPECT_EQ(saved_keys::Coins().Read(), 50 + c.paid);
    // The next video is requested after every ending; a paid wheel also restarts the level, whose fresh
    // component loads on its first frame.
    const bool restarted = c.type == RewardType::AdWheel && c.paid > 0;
    EXPECT_EQ(events.Count("load requested"), restarted ? 2 : 1);
    EXPECT_EQ(level.Wheel()->Coin, restarted ? 0 : 50);
    if (c.type == RewardType::Coins) {
      EXPECT_EQ(level.run.Get<engine::TextLabel>("/Canvas/Coins")->Text(), c.paid > 0 ? "60" : "0");
    }
    EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
  }
}

TEST(RewardedAds, ACompletionOfAnotherUnitPaysNothing) {
  AdsLevel level;
  RewardedAds& video = *level.Video();
  video.rewardType = RewardType::Coins;
  video.OnAdShowComplete("Rewarded_iOS", engine::AdsShowCompletionState::Completed);
  video.OnAdShowComplete("rewarded_android", engine::AdsShowCompletionState::Completed);  // exact match only
  EXPECT_EQ(saved_keys::Coins().Read(), 0);
  video.OnAdShowComplete("Rewarded_Android", engine::AdsShowCompletionState::Completed);
  EXPECT_EQ(saved_keys::Coins().Read(), 10);
}

TEST(RewardedAds, AWheelVideoWithNoWheelInTheScenePaysNothingAndFailsNothing) {
  // The video component on the kept object of the service's start-up, the other place content may put it.
  AdsLevel level(R"({"objects": [
    {"name": "Video", "components": [{"type": "AdsInit", "_androidGameId": "1234567"}, {"type": "RewardedAds"}]}]})");
  level.Video()->ShowAd(RewardType::AdWheel);
  level.WatchVideo();
  EXPECT_EQ(saved_keys::Coins().Read(), 0);
  EXPECT_TRUE(level.run.Log().Contains(engine::LogLevel::Message, "Rewarded video completed"));
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
  EXPECT_EQ(level.run.Log().Count(engine::LogLevel::Warning), 0) << level.run.Log().Dump();
}

TEST(RewardedAds, RetryDelayDoublesFromOneSecondToAMinute) {
  const struct {
    int failures;
    double seconds;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {6, 32}, {7, 60}, {8, 60}, {1000, 60}, {0, 1}, {-5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failures);
    EXPECT_EQ(RewardedAds::RetryDelay(c.failures), c.seconds);
  }
}

TEST(RewardedAds, AFailedLoadIsRetriedLaterAndLaterAndTheDelayStartsOverAfterALoad) {
  AdsLevel level;
  testing::AdEvents events(level.Ads());
  engine::World& world = level.run.GetWorld();
  std::vector<double> loads;  // game time of every load request
  struct Times : engine::AdsObserver {
    engine::World* world = nullptr;
    std::vector<double>* loads = nullptr;
    void OnAdEvent(const engine::AdEvent& e) override {
      if (e.what == "load") loads->push_back(world->Time());
    }
  } times;
  times.world = &world;
  times.loads = &loads;
  level.Ads().AddObserver(&times);

  // A service that fails every load at once: 8 attempts in the first two minutes, not one per frame.
  level.Ads().SetOutcome(AdOutcome::FailLoad);
  level.Video()->LoadAd();
  level.run.AdvanceSeconds(125);
  const std::vector<double> expectedGaps = {1, 2, 4, 8, 16, 32, 60};
  ASSERT_EQ(loads.size(), expectedGaps.size() + 1) << "requests in 125 s";
  for (std::size_t i = 0; i < expectedGaps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(loads[i + 1] - loads[i], expectedGaps[i], 0.05);  // the failure arrives a frame later
  }
  EXPECT_TRUE(level.run.Log().Contains(engine::LogLevel::Warning,
                                       "Error loading Ad Unit Rewarded_Android: NoFill - "));

  // The service recovers: the waiting retry loads, and the next failure waits 1 s again.
  level.Ads().SetOutcome(AdOutcome::Complete);
  level.run.AdvanceSeconds(61);
  EXPECT_TRUE(level.Ads().IsLoaded("Rewarded_Android"));
  EXPECT_EQ(level.Video()->LoadFailures(), 0);
  level.Ads().SetNextOutcome(AdOutcome::FailLoad);
  loads.clear();
  level.Video()->LoadAd();
  level.run.AdvanceSeconds(1.2);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_NEAR(loads[1] - loads[0], 1, 0.05);
  level.Ads().RemoveObserver(&times);
}

TEST(RewardedAds, AShowRequestWhileARetryWaitsLoadsAtOnceInsteadOfTwice) {
  AdsLevel level;
  testing::AdEvents events(level.Ads());
  level.Ads().SetNextOutcome(AdOutcome::FailLoad);  // the load after the first video fails
  level.Video()->ShowAd(RewardType::Coins);
  level.WatchVideo();
  ASSERT_EQ(level.Video()->LoadFailures(), 1);  // a retry waits 1 s
  level.Video()->ShowAd(RewardType::Coins);     // nothing loaded: the show fails and loads at once
  level.run.AdvanceSeconds(2);
  EXPECT_EQ(events.Count("fail show NotReady"), 1);
  EXPECT_EQ(events.Count("load requested"), 2)
      << "after the video and after the failed show; the retry was dropped";
  EXPECT_TRUE(level.Ads().IsLoaded("Rewarded_Android"));
  EXPECT_EQ(saved_keys::Coins().Read(), 10);
}

TEST(AdsInit, StartsTheServiceOnceAndSurvivesReloads) {
  AdsLevel level;
  AdsInit* keeper = AdsInit::adsinit.Get();
  ASSERT_NE(keeper, nullptr);
  EXPECT_TRUE(keeper->Object().IsPersistent());
  EXPECT_EQ(keeper->_gameId, "1234567");
  EXPECT_TRUE(level.Ads().IsInitialized());
  EXPECT_TRUE(level.Ads().TestMode());
  EXPECT_TRUE(level.run.Log().Contains(engine::LogLevel::Message, "Ads initialisation complete"));

  testing::AdEvents events(level.Ads());
  for (int reload = 0; reload < 2; ++reload) {
    ASSERT_TRUE(level.run.GetWorld().LoadSceneText(testing::kAdsLevel).Ok());
    level.run.Frames(2);
  }
  EXPECT_EQ(events.Count("init test"), 0) << "no second initialisation";
  EXPECT_EQ(AdsInit::adsinit.Get(), keeper);
  EXPECT_EQ(level.run.GetWorld().FindComponents<AdsInit>(true).size(), 1u);
  EXPECT_EQ(level.run.GetWorld().FindComponents<RewardedAds>(true).size(), 1u)
      << "the level's own, loaded anew";
  EXPECT_TRUE(level.Ads().IsLoaded("Rewarded_Android"));
}

TEST(AdsInit, AReloadBeforeTheServiceAnswersDoesNotInitialiseAgain) {
  game::testing::GameRunner run;
  testing::AdEvents events(run.GetWorld().System<engine::AdsService>());
  const char* scene = R"({"objects": [{"name": "Ads", "components": [
    {"type": "AdsInit", "_androidGameId": "1234567", "_testMode": false}]}]})";
  ASSERT_TRUE(run.GetWorld().LoadSceneText(scene).Ok());
  ASSERT_TRUE(run.GetWorld().LoadSceneText(scene).Ok());  // same frame: the first answer is still on its way
  run.Frames(2);
  EXPECT_EQ(events.Count("init live"), 1);
  EXPECT_EQ(events.Count("init complete"), 1);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(AdsInit, AFailedInitialisationIsLoggedOnlyAndAnUnsupportedDeviceIsNotAsked) {
  {
    game::testing::GameRunner run(R"({"objects": [{"name": "Ads", "components": [{"type": "AdsInit"}]}]})");
    run.Frames(2);
    EXPECT_TRUE(
        run.Log().Contains(engine::LogLevel::Warning,
                           "Ads initialisation failed: InvalidArgument - the game identifier is empty"));
    EXPECT_FALSE(run.GetWorld().System<engine::AdsService>().IsInitialized());
    EXPECT_EQ(run.GetWorld().System<engine::AdsService>().PendingCalls(), 0u) << "no retry";
  }
  {
    game::testing::GameRunner run;
    engine::AdsService& ads = run.GetWorld().System<engine::AdsService>();
    ads.supported = false;
    testing::AdEvents events(ads);
    ASSERT_TRUE(run.GetWorld()
                    .LoadSceneText(R"({"objects": [{"name": "Ads", "components": [
                      {"type": "AdsInit", "_androidGameId": "1234567"}]}]})")
                    .Ok());
    run.Frames(2);
    EXPECT_TRUE(events.log.empty());
  }
}

}  // namespace
}  // namespace game
