/*
 * Pins the texts of the preference keys, their defaults and the arithmetic on the coin balance.
 * The key texts are what finds a player's saved progress again, so a changed spelling would lose
 * it. The tests write through the same key objects that they read back.
 */
#include "game/base/saved_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/base/log.h"
#include "engine/prefs/preferences.h"

namespace game {
namespace {

class SavedKeys : public ::testing::Test {
 protected:
  // Runs before each test, since the tests share keys such as Coins and the default checks need
  // them unset.
  void SetUp() override { engine::SetPlayerPrefs(nullptr); }
};

TEST_F(SavedKeys, KeyTextsAndDefaults) {
  // Index 12: decimal without leading zeros; after the text, except the skin choice where it comes first.
  EXPECT_EQ(saved_keys::LevelUnlocked(12).name, "LevelUnlocked12");
  EXPECT_EQ(saved_keys::SkinIndex(12).name, "12SkinIndex");
  EXPECT_EQ(saved_keys::SkinUnlocked(0).name, "SkinUnlocked0");
  EXPECT_EQ(saved_keys::PlayerLevel(3).name, "PlayerLevel3");
  EXPECT_EQ(saved_keys::PlayerPower(3).name, "PlayerPower3");
  // A fresh install.
  EXPECT_EQ(saved_keys::Coins().Read(), 0);
  EXPECT_EQ(saved_keys::PlayerLevel(0).Read(), 1);
  EXPECT_EQ(saved_keys::PlayerPower(0).Read(), 20);
  EXPECT_FLOAT_EQ(saved_keys::PlayerUpgradeLevel().Read(), 1.0f);
  EXPECT_FALSE(saved_keys::LevelUnlocked(0).Exists());
}

TEST_F(SavedKeys, UpgradeLevelThatIsNotANumberReadsAsAbsent) {
  engine::LogCapture log;
  saved_keys::PlayerUpgradeLevel().Write(std::nanf(""));
  // NaN is stored under the key, yet the read gives the default 1 and logs a warning naming the
  // key.
  EXPECT_FLOAT_EQ(saved_keys::ReadUpgradeLevel(), 1.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "PlayerUpgradeLevel"));
  saved_keys::PlayerUpgradeLevel().Write(2.0f);
  EXPECT_FLOAT_EQ(saved_keys::ReadUpgradeLevel(), 2.0f);
}

TEST_F(SavedKeys, CoinsSaturateAndNeverGoNegative) {
  EXPECT_EQ(saved_keys::AddCoins(500), 500);
  EXPECT_EQ(saved_keys::AddCoins(-500), 0);  // spending exactly the balance leaves 0
  EXPECT_EQ(saved_keys::AddCoins(-1), 0);
  saved_keys::Coins().Write(INT_MAX - 5);
  // The true sum is 95 above INT_MAX, so it is held at the limit instead of overflowing.
  EXPECT_EQ(saved_keys::AddCoins(100), INT_MAX);
  // The second argument exceeds the range of int, so it must be clamped before it is narrowed.
  EXPECT_EQ(saved_keys::SaturatingAdd(INT_MAX, 8LL * INT_MAX), INT_MAX);
}

}  // namespace
}  // namespace game
