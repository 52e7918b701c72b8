/*
 * Runs the end panel's reward wheel: each frame a sine swings the arrow, and the label previews
 * what the zone under it would pay. StopRotation freezes the arrow and starts ShowAd, which asks
 * for the video after a delay. GiveReward later reads the arrow's angle again instead of using a
 * stored result, so the arrow must stay at rest until then.
 */
#include "game/progression/ad_wheel.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/base/missing_reference.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/audio/sound_manager.h"
#include "game/base/saved_keys.h"
#include "game/progression/rewarded_ads.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

// The arrow's rotation is kept as a float quaternion, so an angle set to exactly 15 reads back a few
// millionths of a degree away on either side. The reading is rounded to a thousandth of a degree, in double
// so that a line rounds to the line exactly: an arrow resting on a zone line stays on it instead of falling
// into a zone by chance.
constexpr double kAngleReadsPerDegree = 1000;

}  // namespace

// Both halves of the tap's pulse are built on this scale, so it is taken before a pulse can change
// it.
void AdWheel::OnFirstFrame() { startScale = GetTransform().LocalScale(); }

void AdWheel::OnFrame() {
  if (!isSpinning) return;
  // This accumulates phase, not seconds, and stands still while the wheel is stopped, so
  // StartRotatingAgain resumes without a jump.
  elapsedTime += GetWorld().DeltaTime() * speed;
  // With a range of 75 and a frequency of 1, a phase of 0.2 gives about 14.9 degrees, just inside
  // the 8X zone.
  const float angle = angleRange * std::sin(elapsedTime * frequency);  // the phase in radians
  arrowTransform->GetTransform().SetLocalEulerAngles({0, 0, angle});
  ShowReward();
}

void AdWheel::ShowReward() {
  engine::TextLabel* label = rewardText.Get();
  if (label == nullptr || !arrowTransform.Exists()) return;
  const int multiplier = Multiplier(SignedArrowAngle());
  // Widened before multiplying, because 300,000,000 coins at 8X would overflow an int.
  const long long reward = static_cast<long long>(Coin) * multiplier;
  label->SetText(multiplier > 0 ? "tap for +" + std::to_string(reward) : "tap to multiply!");
}

// Every call adds amt to the saved balance, so call it once per award.
void AdWheel::SetCoinsAmt(int amt) {
  Coin = amt;
  coinsText->SetText(std::to_string(Coin));
  saved_keys::AddCoins(Coin);
  ShowReward();
}

void AdWheel::StopRotation() {
  SoundManager::soundManager->PlayButtonSound();
  isSpinning = false;
  auto& tweens = engine::TweenSystem::Of(GetWorld());
  tweens.LocalScale(Object(), startScale + engine::Vec3(kPulseGrowth), kPulseSeconds)
      .OnComplete(*this, [this] {
        engine::TweenSystem::Of(GetWorld()).LocalScale(Object(), startScale, kPulseSeconds);
      });
  StartSequence(ShowAd(), "ShowAd");
}

void AdWheel::StartRotatingAgain() { isSpinning = true; }

engine::Sequence AdWheel::ShowAd() {
  co_await engine::Seconds{kAdDelay};
  engine::Require(GetWorld().FindComponent<RewardedAds>(), RewardedAds::kTypeName)
      .ShowAd(RewardType::AdWheel);
}

int AdWheel::Multiplier(double a) {
  // All bounds are strict, so the lines themselves pay nothing: 14.999 gives 8, 15 gives 0 and
  // 15.001 gives 4.
  if (-15 < a && a < 15) return 8;
  if ((-90 < a && a < -55) || (55 < a && a < 90)) return 2;
  if ((-55 < a && a < -15) || (15 < a && a < 55)) return 4;
  return 0;
}

double AdWheel::SignedArrowAngle() const {
  // In [0, 360), then signed in (-180, 180].
  double a = arrowTransform->GetTransform().LocalEulerAngles().z;
  a = std::round(a * kAngleReadsPerDegree) / kAngleReadsPerDegree;
  // Rounding can lift 359.9996 to 360, which is folded back to 0 here.
  if (a >= 360) a -= 360;
  // Maps the upper half turn to negative angles: 350 becomes -10, which Multiplier places in the
  // 8X zone.
  if (a > 180) a -= 360;
  return a;
}

void AdWheel::GiveReward() {
  const double a = SignedArrowAngle();
  engine::LogMessage("Arrow angle: ", a);
  if (const int multiplier = Multiplier(a); multiplier > 0) {
    saved_keys::AddCoins(static_cast<long long>(Coin) * multiplier);
    engine::LogMessage("Multiplier: ", multiplier, "X");
  }
  UIManager::instance->SetCoinsText();
  // Nothing here clears the flag again, so IsPaying holds through the wait until the restart. An
  // arrow resting off the zones takes the same path, only without coins.
  paying_ = true;
  StartSequence(RestartAfterPay(), "RestartAfterPay");
}

engine::Sequence AdWheel::RestartAfterPay() {
  co_await engine::Seconds{kRestartAfterPay};
  UIManager::instance->RestartLevel();
}

void AdWheel::Register(engine::TypeRegistry& r) {
  r.Register<AdWheel>(kTypeName)
      .Field("arrowTransform", &AdWheel::arrowTransform)
      .Field("angleRange", &AdWheel::angleRange)
      .Field("frequency", &AdWheel::frequency)
      .Field("elapsedTime", &AdWheel::elapsedTime)
      .Field("isSpinning", &AdWheel::isSpinning)
      .Field("speed", &AdWheel::speed)
      .Field("Coin", &AdWheel::Coin)
      .Field("coinsText", &AdWheel::coinsText)
      .Field("startScale", &AdWheel::startScale)
      .Field("rewardText", &AdWheel::rewardText)
      .Operation("SetCoinsAmt", &AdWheel::SetCoinsAmt)
      .Operation("StopRotation", &AdWheel::StopRotation)
      .Operation("StartRotatingAgain", &AdWheel::StartRotatingAgain)
      .Operation("GiveReward", &AdWheel::GiveReward)
      .Operation("ShowAd", &AdWheel::ShowAd)
      .Operation("RestartAfterPay", &AdWheel::RestartAfterPay);
}

}  // namespace game
