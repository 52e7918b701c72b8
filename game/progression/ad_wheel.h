#pragma once
// AdWheel: the reward wheel of the end panel. It shows the match award, swings its arrow over the 8X, 4X and
// 2X zones, and after a tap and a completed rewarded video pays the award times the zone's multiplier on top
// of the award (which SetCoinsAmt paid already), then restarts the level.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"
#include "game/ui/end_panel_rewards.h"

namespace engine {
class RectTransform;
class TextLabel;
class TypeRegistry;
}  // namespace engine

namespace game {

class AdWheel : public RewardWheel {
 public:
  static constexpr const char* kTypeName = "AdWheel";
  static constexpr float kPulseGrowth = 0.3f;   ///< added to each axis of the scale at the pulse's peak
  static constexpr float kPulseSeconds = 0.2f;  ///< s, each half of the pulse
  static constexpr double kAdDelay = 0.5;       ///< s from the tap to the video request

  engine::Ref<engine::RectTransform> arrowTransform;  ///< the arrow that swings
  float angleRange = 75;                              ///< degrees, amplitude of the swing
  float frequency = 1;                                ///< factor on the phase of the swing
  float elapsedTime = 0;                              ///< phase accumulator of the swing
  bool isSpinning = true;                             ///< the arrow is swinging
  float speed = 0;                                    ///< phase advance per second
  int Coin = 0;  ///< the match award shown on the wheel; the base of the multiplied reward
  engine::Ref<engine::TextLabel> coinsText;  ///< shows Coin
  engine::Vec3 startScale{0};  ///< the wheel's local scale on its first frame; the rest size of its pulse
  /// Shows what a stop where the arrow is now would pay ("tap for +400"); may be empty.
  engine::Ref<engine::TextLabel> rewardText;
  static constexpr double kRestartAfterPay =
      1.1;  ///< s from the paid reward to the restart: the count-up shows

  void OnFirstFrame() override;
  /// Swings the arrow while isSpinning: angleRange × sin(elapsedTime × frequency) degrees about z.
  void OnFrame() override;

  /// Sets the base amount, shows it and pays it into "Coins".
  void SetCoinsAmt(int amt) override;
  /// The tap: stops the arrow where it is, pulses the wheel and requests the rewarded video.
  void StopRotation();
  /// The swing goes on from its current phase.
  void StartRotatingAgain();
  /// Pays Coin × the multiplier of the arrow's zone (nothing off the zones), lets the balance count up, then
  /// restarts the level.
  void GiveReward();
  /// Waits kAdDelay, then shows the rewarded video for the wheel's reward.
  engine::Sequence ShowAd();
  engine::Sequence RestartAfterPay();
  /// A completed video's reward is being paid: the restart that ends it is on its way.
  [[nodiscard]] bool IsPaying() const { return paying_; }
  /// The arrow's rotation about z as a signed angle in (-180, 180], read to a thousandth of a degree.
  [[nodiscard]] double SignedArrowAngle() const;

  /// The multiplier of the zone at a signed arrow angle in degrees; 0 on a zone line or beyond ±90.
  [[nodiscard]] static int Multiplier(double signedAngle);

  static void Register(engine::TypeRegistry& r);

 private:
  void ShowReward();
  bool paying_ = false;
};

}  // namespace game
