#pragma once
// Character: what bombs, hazards and throwers need of a fighter, the player or an enemy alike. The player's
// and the enemies' controllers implement it, so combat code never names either of them.

#include "engine/core/component.h"

namespace game {

class Character : public engine::Component {
 public:
  /// The thrower index of its bombs: a bomb never hurts a character of the index that threw it.
  [[nodiscard]] virtual int ThrowerIndex() const = 0;
  /// From a hit until it stands up again; bombs, blasts and throwers leave such a character alone.
  [[nodiscard]] virtual bool IsKnockedBack() const = 0;
  /// Caught in a blast: the ragdoll goes on before this returns, so that the push that follows throws the
  /// limp body, and the blast's damage is taken.
  virtual void TakeBlast() = 0;
};

}  // namespace game
