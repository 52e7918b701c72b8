#pragma once
// What the screens need of the rewards, which sit above them (game/progression): the end panel's wheel and
// the rewarded video. The reward wheel and the rewarded-video component implement these, so the screens
// never name them.

#include "engine/core/component.h"

namespace game {

/// The end panel's reward wheel.
class RewardWheel : public engine::Component {
 public:
  /// What a missing one is called in the log: the class that implements it on every level.
  static constexpr const char* kTypeName = "AdWheel";

  /// Sets the base amount, shows it and pays it into "Coins".
  virtual void SetCoinsAmt(int amt) = 0;
};

/// The rewarded video, asked for by the menu's video-for-coins button.
class CoinsVideo : public engine::Component {
 public:
  static constexpr const char* kTypeName = "RewardedAds";

  /// Shows a video that pays a flat amount of coins when watched to the end.
  virtual void ShowCoinsVideo() = 0;
};

}  // namespace game
