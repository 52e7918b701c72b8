/*
 * Requests a rewarded video ahead of time and pays for it once it is reported complete. A finished
 * or failed showing leads to a new load, and a failed load is tried again after a growing delay.
 * ShowAd notes the kind of reward in rewardType, which OnAdShowComplete reads to choose between
 * coins and the wheel.
 */
#include "game/progression/rewarded_ads.h"

#include <algorithm>

#include "engine/ads/ads_service.h"
#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/base/saved_keys.h"
#include "game/progression/ad_wheel.h"
#include "game/ui/ui_manager.h"

namespace game {

// Has to happen before the first LoadAd, which requests this id.
void RewardedAds::OnCreate() { _adUnitId = _androidAdUnitId; }

void RewardedAds::OnFirstFrame() { LoadAd(); }

void RewardedAds::LoadAd() {
  // Drops a retry still waiting, so that it does not load a second time after this call.
  CancelInvoke("LoadAd");
  engine::LogMessage("Loading Ad: ", _adUnitId);
  GetWorld().System<engine::AdsService>().Load(_adUnitId, this);
}

void RewardedAds::ShowAd(RewardType _type) {
  // Kept in a member because the completion callback carries no reward type.
  rewardType = _type;
  GetWorld().System<engine::AdsService>().Show(_adUnitId, this);
}

double RewardedAds::RetryDelay(int failures) {
  double delay = kFirstRetryDelay;
  // The first failure waits kFirstRetryDelay, the second twice that, the third four times. The
  // last doubling may pass the limit, so the result is cut to kMaxRetryDelay.
  for (int i = 1; i < failures && delay < kMaxRetryDelay; ++i) delay *= 2;
  return std::min(delay, kMaxRetryDelay);
}

void RewardedAds::OnAdLoaded(const std::string& unitId) {
  // A success starts the delays over from the shortest.
  loadFailures_ = 0;
  engine::LogMessage("Ad Loaded: ", unitId);
}

void RewardedAds::OnAdLoadFailed(const std::string& unitId, engine::AdsLoadError error,
                                 const std::string& message) {
  engine::LogWarning("Error loading Ad Unit ", unitId, ": ", engine::AdsErrorName(error), " - ", message);
  loadFailures_ = std::min(loadFailures_ + 1, 1000);  // bounded: the delay stopped growing long before
  Invoke("LoadAd", RetryDelay(loadFailures_));
}

void RewardedAds::OnAdShowFailed(const std::string& unitId, engine::AdsShowError error,
                                 const std::string& message) {
  engine::LogWarning("Error showing Ad Unit ", unitId, ": ", engine::AdsErrorName(error), " - ", message);
  LoadAd();
}

void RewardedAds::OnAdShowStart(const std::string&) {}

void RewardedAds::OnAdShowClick(const std::string&) {}

void RewardedAds::OnAdShowComplete(const std::string& unitId, engine::AdsShowCompletionState state) {
  // Placed before the early return, so a video that was not completed is replaced as well.
  LoadAd();
  if (unitId != _adUnitId || state != engine::AdsShowCompletionState::Completed) return;
  engine::LogMessage("Rewarded video completed");
  if (rewardType == RewardType::Coins) {
    saved_keys::AddCoins(kVideoCoins);
    UIManager::instance->SetCoinsText();
  } else if (AdWheel* wheel = GetWorld().FindComponent<AdWheel>()) {
    wheel->GiveReward();
  }
}

void RewardedAds::Register(engine::TypeRegistry& r) {
  r.Register<RewardedAds>(kTypeName)
      .Field("_androidAdUnitId", &RewardedAds::_androidAdUnitId)
      .Field("_iOSAdUnitId", &RewardedAds::_iOSAdUnitId)
      .Field("_adUnitId", &RewardedAds::_adUnitId)
      .Field("rewardType", &RewardedAds::rewardType)
      .Operation("LoadAd", &RewardedAds::LoadAd);
}

}  // namespace game
