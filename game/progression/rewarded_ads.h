#pragma once
// RewardedAds: keeps one rewarded video on its way or ready, shows it on request and pays when it was
// watched to the end: the reward wheel's multiplied coins or a flat kVideoCoins. Callers look it up in the
// scene at the moment of the request (it may sit on a level object or on the kept AdsInit object).
//
// A failed load is tried again after a pause that doubles with each failure in a row (kFirstRetryDelay up to
// kMaxRetryDelay) and starts over after a load succeeds: a service that fails at once is not hammered.

#include <string>

#include "engine/ads/ads_listeners.h"
#include "engine/core/component.h"
#include "game/progression/reward_type.h"
#include "game/ui/end_panel_rewards.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class RewardedAds : public CoinsVideo, public engine::AdsLoadListener, public engine::AdsShowListener {
 public:
  static constexpr const char* kTypeName = "RewardedAds";
  static constexpr int kVideoCoins = 10;           ///< coins a completed Coins video pays
  static constexpr double kFirstRetryDelay = 1.0;  ///< s before the load after a first failure
  static constexpr double kMaxRetryDelay = 60.0;   ///< s, the longest pause between load attempts

  std::string _androidAdUnitId = "Rewarded_Android";  ///< the video unit of this build
  std::string _iOSAdUnitId = "Rewarded_iOS";          ///< the unit for a build on the other mobile platform
  std::string _adUnitId;                              ///< the unit in use, taken from _androidAdUnitId
  RewardType rewardType = RewardType::AdWheel;        ///< what the video now being shown pays

  void OnCreate() override;
  void OnFirstFrame() override;

  /// Requests the next video. A retry that was waiting is dropped: this request takes its place.
  void LoadAd();
  /// Records what the video pays and shows it; the outcome comes back through the listener calls.
  void ShowAd(RewardType _type);
  /// ShowAd for the flat kVideoCoins.
  void ShowCoinsVideo() override { ShowAd(RewardType::Coins); }

  void OnAdLoaded(const std::string& unitId) override;
  void OnAdLoadFailed(const std::string& unitId, engine::AdsLoadError error,
                      const std::string& message) override;
  void OnAdShowFailed(const std::string& unitId, engine::AdsShowError error,
                      const std::string& message) override;
  void OnAdShowStart(const std::string& unitId) override;
  void OnAdShowClick(const std::string& unitId) override;
  void OnAdShowComplete(const std::string& unitId, engine::AdsShowCompletionState state) override;

  /// Seconds the next load waits after `failures` failed loads in a row (1 or more).
  [[nodiscard]] static double RetryDelay(int failures);
  /// Failed loads since the last successful one.
  [[nodiscard]] int LoadFailures() const { return loadFailures_; }

  static void Register(engine::TypeRegistry& r);

 private:
  int loadFailures_ = 0;
};

}  // namespace game
