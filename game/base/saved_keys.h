#pragma once
// Every key of the preferences store the game uses, with its type and its default when absent: the one place
// they are defined. Progress is never cached: read a key when its value is needed and write it at once.

#include <string>

namespace game {

/// An int key of the preferences store.
struct IntKey {
  std::string name;
  int defaultValue = 0;

  [[nodiscard]] int Read() const;
  void Write(int value) const;
  [[nodiscard]] bool Exists() const;
};

/// A float key of the preferences store.
struct FloatKey {
  std::string name;
  float defaultValue = 0;

  [[nodiscard]] float Read() const;
  void Write(float value) const;
  [[nodiscard]] bool Exists() const;
};

namespace saved_keys {

inline constexpr int kFirstPower = 20;  ///< the power table's first entry unless the scene sets another

[[nodiscard]] IntKey Coins();        ///< "Coins", 0: the coin balance, never below 0
[[nodiscard]] IntKey LevelIndex();   ///< "LevelIndex", 0: level last started from the level selection
[[nodiscard]] IntKey PlayerIndex();  ///< "PlayerIndex", 0: character chosen for play
[[nodiscard]] FloatKey
PlayerUpgradeLevel();               ///< "PlayerUpgradeLevel", 1: factor on every damage a Health takes
[[nodiscard]] IntKey SoundOff();    ///< "SoundOff", 0: exactly 1 mutes sound effects
[[nodiscard]] IntKey BgMusicOff();  ///< "BgMusicOff", 0: exactly 1 mutes the music
/// "TrainingSeen", 0: exactly 1 once the training was finished or skipped; until then (and with no other
/// progress saved) the game starts on the training level
[[nodiscard]] IntKey TrainingSeen();
[[nodiscard]] IntKey LevelUnlocked(int level);     ///< "LevelUnlocked" + n, 0: exactly 1 = unlocked
[[nodiscard]] IntKey SkinUnlocked(int character);  ///< "SkinUnlocked" + n, 0: exactly 1 = owned
[[nodiscard]] IntKey SkinIndex(int character);     ///< n + "SkinIndex", 0: chosen skin variant
[[nodiscard]] IntKey PlayerLevel(int character);   ///< "PlayerLevel" + n, 1: power level
[[nodiscard]] IntKey PlayerPower(int character, int firstPower = kFirstPower);  ///< "PlayerPower" + n

/// The stored damage factor, checked: a value that is not a finite number is treated as absent (1) with a
/// warning, so a damaged store cannot turn every hit into NaN.
[[nodiscard]] float ReadUpgradeLevel();

/// Adds `delta` to "Coins" (negative spends), saturating at 0 and at the largest 32-bit value; returns the
/// new balance. Spending is for callers that checked the balance first.
int AddCoins(long long delta);

/// `a` + `b` clamped to the 32-bit range: coin awards never wrap.
[[nodiscard]] int SaturatingAdd(long long a, long long b);

}  // namespace saved_keys
}  // namespace game
