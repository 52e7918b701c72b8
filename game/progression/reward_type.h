#pragma once
// What a completed rewarded video pays. The numbers are those content uses.

#include <array>
#include <utility>

#include "engine/core/field_traits.h"

namespace game {

enum class RewardType {
  AdWheel = 0,  ///< the reward wheel's multiplied reward (AdWheel::GiveReward)
  Coins = 1,    ///< a flat RewardedAds::kVideoCoins
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::RewardType> {
  static constexpr std::array<std::pair<game::RewardType, const char*>, 2> kNames{{
      {game::RewardType::AdWheel, "AdWheel"},
      {game::RewardType::Coins, "Coins"},
  }};
};
}  // namespace engine
