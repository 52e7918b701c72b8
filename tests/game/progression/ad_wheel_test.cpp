// The reward wheel: the award paid at once, the swing, the zones by the arrow's angle (table, exact lines
// included), and the whole path from the tap through a completed video to the paid reward and the restart.
#include "game/progression/ad_wheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/base/saved_keys.h"
#include "tests/game/play_recorder.h"
#include "tests/game/progression/ads_level.h"

namespace game {
namespace {

using testing::AdsLevel;

float ArrowAngle(AdWheel& wheel) { return wheel.arrowTransform->GetTransform().LocalEulerAngles().z; }

TEST(AdWheel, PaysTheAwardTimesTheZoneOfTheArrowOnTopOfTheAward) {
  const struct {
    float angle;     // degrees the arrow is set to
    int multiplier;  // paid on top of the award of 50
  } cases[] = {
      {0, 8},     {10, 8},     {-10, 8},              // the middle zone
      {350, 8},                                       // read back as -10
      {14.9f, 8}, {-14.9f, 8}, {15, 0},    {-15, 0},  // the line between 8X and 4X pays nothing
      {15.1f, 4}, {30, 4},     {-30, 4},   {54.9f, 4},  {-54.9f, 4},
      {55, 0},    {-55, 0},                                        // the line between 4X and 2X
      {60, 2},    {-60, 2},    {89.9f, 2}, {-89.9f, 2}, {300, 2},  // 300 is -60
      {90, 0},    {-90, 0},    {120, 0},   {180, 0},    {270, 0},  // off the dial
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    AdsLevel level;
    AdWheel& wheel = *level.Wheel();
    wheel.SetCoinsAmt(50);
    ASSERT_EQ(saved_keys::Coins().Read(), 50) << "the award is paid when the panel opens";
    wheel.arrowTransform->GetTransform().SetLocalEulerAngles({0, 0, c.angle});
    const engine::ObjectId before = wheel.Id();
    wheel.GiveReward();
    EXPECT_EQ(saved_keys::Coins().Read(), 50 + 50 * c.multiplier);
    EXPECT_EQ(level.run.Log().Contains(engine::LogLevel::Message, "Multiplier: "), c.multiplier > 0);
    // The balance counts up on the panel first; then the level restarts, in every case.
    level.run.AdvanceSeconds(AdWheel::kRestartAfterPay - 0.05);
    EXPECT_EQ(level.Wheel()->Id(), before);
    level.run.AdvanceSeconds(0.1);
    EXPECT_NE(level.Wheel()->Id(), before) << "the level restarts in every case";
  }
}

TEST(AdWheel, LogsTheSignedAngle) {
  AdsLevel level;
  level.Wheel()->arrowTransform->GetTransform().SetLocalEulerAngles({0, 0, 350});
  level.Wheel()->GiveReward();
  EXPECT_TRUE(level.run.Log().Contains(engine::LogLevel::Message, "Arrow angle: -10"));
  EXPECT_TRUE(level.run.Log().Contains(engine::LogLevel::Message, "Multiplier: 8X"));
}

TEST(AdWheel, SetCoinsAmtShowsAndPaysTheAwardSaturatingAtTheLargestBalance) {
  AdsLevel level;
  AdWheel& wheel = *level.Wheel();
  wheel.SetCoinsAmt(75);
  EXPECT_EQ(wheel.Coin, 75);
  EXPECT_EQ(level.run.Get<engine::TextLabel>("/Canvas/Wheel/Amount")->Text(), "75");
  EXPECT_EQ(saved_keys::Coins().Read(), 75);

  // A balance near the top: the award and the multiplied reward stop at the largest 32-bit value.
  saved_keys::Coins().Write(INT_MAX - 10);
  wheel.SetCoinsAmt(100);
  EXPECT_EQ(saved_keys::Coins().Read(), INT_MAX);
  saved_keys::Coins().Write(0);
  wheel.SetCoinsAmt(INT_MAX / 2);  // times 8 would wrap a 32-bit product
  wheel.GiveReward();
  EXPECT_EQ(saved_keys::Coins().Read(), INT_MAX);
}

TEST(AdWheel, SwingsWhileSpinningAndStaysWhereTheTapStoppedIt) {
  AdsLevel level;
  AdWheel& wheel = *level.Wheel();
  wheel.speed = 2;
  wheel.frequency = 1.5f;
  const float phase0 = wheel.elapsedTime;
  level.run.Frames(30);
  const float phase = wheel.elapsedTime;
  EXPECT_NEAR(phase - phase0, 30 * 2 / 60.0f, 1e-4f);
  auto signedAngle = [&] {
    const float a = ArrowAngle(wheel);
    return a > 180 ? a - 360 : a;
  };
  EXPECT_NEAR(signedAngle(), 75 * std::sin(phase * 1.5f), 1e-3f);

  wheel.StopRotation();
  const float stopped = signedAngle();
  level.run.Frames(20);
  EXPECT_FLOAT_EQ(wheel.elapsedTime, phase);
  EXPECT_NEAR(signedAngle(), stopped, 1e-4f);

  wheel.StartRotatingAgain();  // on from the same phase
  level.run.Frames(1);
  EXPECT_NEAR(wheel.elapsedTime, phase + 2 / 60.0f, 1e-4f);
}

TEST(AdWheel, SpeedZeroAlwaysPaysEightTimesAfterACompletedVideoThenRestarts) {
  AdsLevel level;
  testing::PlayRecorder sounds(level.run.GetWorld());
  testing::AdEvents events(level.Ads());
  AdWheel& wheel = *level.Wheel();
  const engine::ObjectId firstWheel = wheel.Id();
  wheel.SetCoinsAmt(50);
  level.run.AdvanceSeconds(2);  // the arrow does not move with speed 0
  EXPECT_NEAR(ArrowAngle(wheel), 0, 1e-4f);

  wheel.StopRotation();
  EXPECT_EQ(sounds.Count("ButtonSound"), 1);
  EXPECT_FALSE(wheel.isSpinning);
  float peak = 0;  // the pulse grows by 0.3 in 0.2 s, then shrinks back in 0.2 s
  for (int frame = 0; frame < 24; ++frame) {
    level.run.Frames(1);
    peak = std::max(peak, wheel.GetTransform().LocalScale().x);
  }
  EXPECT_NEAR(peak, wheel.startScale.x + 0.3f, 1e-4f);
  EXPECT_NEAR(wheel.GetTransform().LocalScale().x, wheel.startScale.x, 1e-4f);
  EXPECT_EQ(events.Count("show started"), 0) << "the video is requested 0.5 s after the tap";
  level.run.AdvanceSeconds(0.15);
  EXPECT_EQ(events.Count("show started"), 1);
  EXPECT_EQ(saved_keys::Coins().Read(), 50) << "nothing more before the video ends";

  level.WatchVideoAndPayment();
  EXPECT_EQ(saved_keys::Coins().Read(), 450);
  EXPECT_EQ(sounds.Count("ButtonSound"), 2) << "the restart clicks";
  AdWheel* fresh = level.Wheel();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->Id(), firstWheel) << "the level was loaded again";
  EXPECT_TRUE(fresh->isSpinning);
  EXPECT_EQ(level.run.Get<engine::TextLabel>("/Canvas/Coins")->Text(), "450");
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

TEST(AdWheel, ASkippedVideoPaysNothingAndTheArrowStaysStopped) {
  AdsLevel level;
  AdWheel& wheel = *level.Wheel();
  wheel.SetCoinsAmt(50);
  level.Ads().SetNextOutcome(engine::AdOutcome::Skip);
  wheel.StopRotation();
  level.run.AdvanceSeconds(0.5);
  level.WatchVideo();
  EXPECT_EQ(saved_keys::Coins().Read(), 50);
  EXPECT_EQ(level.Wheel(), &wheel) << "no restart";
  EXPECT_FALSE(wheel.isSpinning);
}

TEST(AdWheel, ASecondTapPulsesAgainAndAsksAgainButPaysOnce) {
  AdsLevel level;
  testing::AdEvents events(level.Ads());
  AdWheel& wheel = *level.Wheel();
  wheel.SetCoinsAmt(10);
  wheel.StopRotation();
  level.run.AdvanceSeconds(0.6);  // the first video is on screen
  wheel.StopRotation();
  level.run.AdvanceSeconds(0.1);
  EXPECT_GT(wheel.GetTransform().LocalScale().x, wheel.startScale.x + 0.1f) << "a second pulse";
  level.run.AdvanceSeconds(0.5);
  EXPECT_EQ(events.Count("fail show AlreadyShowing"), 1) << "the second request reaches the service";
  level.WatchVideo();
  EXPECT_EQ(saved_keys::Coins().Read(), 10 + 80);
}

}  // namespace
}  // namespace game
