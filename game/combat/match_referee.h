#pragma once
// MatchReferee: what a character's death needs of the match, counted or decided. The match controller
// implements it, so combat code never names the match.

#include "engine/core/component.h"

namespace game {

class MatchReferee : public engine::Component {
 public:
  /// What a missing one is called in the log: the class that implements it on every level.
  static constexpr const char* kTypeName = "GameManager";

  /// An enemy has died (once in its life).
  virtual void EnemyDied() = 0;
  /// The player has died.
  virtual void PlayerLose() = 0;
};

}  // namespace game
