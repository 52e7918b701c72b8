/*
 * Shows and sells the power levels of the character named by the stored PlayerIndex. UpdateUI is
 * the centre: it reads the store again, refreshes bar, label and price, and passes the power to
 * the active PlayerMovement. IncreasePower checks level, coins and table before it spends, writes
 * the new level and power together, and then calls UpdateUI so that panel and player follow the
 * store.
 */
#include "game/progression/power_progression.h"

#include <string>

#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "game/audio/sound_manager.h"
#include "game/base/saved_keys.h"
#include "game/player/player_movement.h"

namespace game {
namespace {

void Click() {
  if (SoundManager* sounds = SoundManager::soundManager.Get()) sounds->PlayButtonSound();
}

}  // namespace

void PowerProgression::OnFirstFrame() {
  currentPlayerIndex = saved_keys::PlayerIndex().Read();
  UpdateUI();
}

// An empty table has no front(), so the constant from saved_keys stands in for it.
int PowerProgression::FirstPower() const {
  return powerProgression.empty() ? saved_keys::kFirstPower : powerProgression.front();
}

void PowerProgression::UpdateUI() {
  // The character in use may have changed since the last call. IncreasePower relies on the index
  // refreshed here.
  currentPlayerIndex = saved_keys::PlayerIndex().Read();
  const int level = saved_keys::PlayerLevel(currentPlayerIndex).Read();
  const int power = saved_keys::PlayerPower(currentPlayerIndex, FirstPower()).Read();

  if (engine::Image* bar = progressBar.Get()) {
    // Tested from the top down, since level 5 would also satisfy the two lower conditions.
    if (level >= 5) {
      bar->SetSprite(red);
    } else if (level >= 3) {
      bar->SetSprite(Orange);
    } else if (level >= 1) {
      bar->SetSprite(Yellow);
    }  // a level of 0 or below leaves the picture as it is
  }
  if (engine::TextLabel* label = levelText.Get()) label->SetText("Level " + std::to_string(level));
  if (engine::Image* bar = progressBar.Get()) {
    // Keeps the division below from running with a zero or negative maxLevel.
    if (maxLevel > 0) {
      // Cast to float first: level 3 of 5 gives 0.6, where integer division would give 0.
      bar->SetFillAmount(static_cast<float>(level) / static_cast<float>(maxLevel));
    } else {
      engine::LogWarning("PowerProgression on ", Object().Path(), ": maxLevel is ", maxLevel,
                         "; the bar's fill is left alone");
    }
  }

  if (engine::RichTextLabel* price = upgradePriceText.Get()) {
    price->SetText(level >= maxLevel ? std::string(kMaxText) : std::to_string(UpgradeCost) + "<sprite=0>");
  }

  // The power is a member of the controller found here, so a character activated later needs
  // another UpdateUI call to receive it.
  if (PlayerMovement* player = GetWorld().FindComponent<PlayerMovement>()) {
    player->PlayerPower = static_cast<float>(power);
  } else {
    engine::LogWarning("PowerProgression on ", Object().Path(),
                       ": no active PlayerMovement in the scene to hand the power to");
  }
}

void PowerProgression::IncreasePower() {
  const int level = saved_keys::PlayerLevel(currentPlayerIndex).Read();
  if (level >= maxLevel) {
    Click();
    return;
  }
  // A balance equal to UpgradeCost is enough.
  if (saved_keys::Coins().Read() < UpgradeCost) return;  // not even a click
  // The next power is the table's entry at the old level (0-based). A damaged store or a short table is
  // refused before anything is spent.
  if (level < 0 || static_cast<std::size_t>(level) >= powerProgression.size()) {
    engine::LogError("PowerProgression on ", Object().Path(), ": no power for level ", level + 1,
                     " (the table has ", powerProgression.size(), " entries); nothing bought");
    return;
  }
  Click();
  saved_keys::AddCoins(-static_cast<long long>(UpgradeCost));  // the coin labels are not refreshed here
  // With the default table, going from level 1 to 2 takes entry 1, which is 25; entry 0 is the
  // power of level 1.
  const int newPower = powerProgression[static_cast<std::size_t>(level)];
  saved_keys::PlayerLevel(currentPlayerIndex).Write(level + 1);
  saved_keys::PlayerPower(currentPlayerIndex, FirstPower()).Write(newPower);
  // Comes after both writes, because it shows and hands on what it reads back from the store.
  UpdateUI();
}

void PowerProgression::Register(engine::TypeRegistry& r) {
  r.Register<PowerProgression>(kTypeName)
      .Field("UpgradeCost", &PowerProgression::UpgradeCost)
      .Field("progressBar", &PowerProgression::progressBar)
      .Field("levelText", &PowerProgression::levelText)
      .Field("maxLevel", &PowerProgression::maxLevel)
      .Field("powerProgression", &PowerProgression::powerProgression)
      .Field("currentPlayerIndex", &PowerProgression::currentPlayerIndex)
      .Field("Yellow", &PowerProgression::Yellow)
      .Field("Orange", &PowerProgression::Orange)
      .Field("red", &PowerProgression::red)
      .Field("upgradePriceText", &PowerProgression::upgradePriceText)
      .Operation("IncreasePower", &PowerProgression::IncreasePower)
      .Operation("UpdateUI", &PowerProgression::UpdateUI);
}

}  // namespace game
