#pragma once
// MatchScreens: what the match controller tells the screens: the kill counter and the outcome. The screen
// controller implements it, so the match never names the UI, which sits above it.

#include "engine/core/component.h"

namespace game {

class MatchScreens : public engine::Component {
 public:
  /// What a missing one is called in the log: the class that implements it on every level.
  static constexpr const char* kTypeName = "UIManager";

  /// Writes the kill counter ("3/5"), no animation.
  virtual void SetDeathText(int killedNumber, int total) = 0;
  /// Writes the kill counter and pulses it.
  virtual void EnemyDied(int killedNumber, int total) = 0;
  /// Starts the win screen; returns at once.
  virtual void PlayerWon() = 0;
  /// Starts the loss screen; returns at once.
  virtual void PlayerLose() = 0;
};

}  // namespace game
