#include "game/base/saved_keys.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/log.h"
#include "engine/prefs/preferences.h"

namespace game {

int IntKey::Read() const { return engine::PlayerPrefs().GetInt(name, defaultValue); }
void IntKey::Write(int value) const { engine::PlayerPrefs().SetInt(name, value); }
bool IntKey::Exists() const { return engine::PlayerPrefs().HasKey(name); }

float FloatKey::Read() const { return engine::PlayerPrefs().GetFloat(name, defaultValue); }
void FloatKey::Write(float value) const { engine::PlayerPrefs().SetFloat(name, value); }
bool FloatKey::Exists() const { return engine::PlayerPrefs().HasKey(name); }

namespace saved_keys {

IntKey Coins() { return {"Coins", 0}; }
IntKey LevelIndex() { return {"LevelIndex", 0}; }
IntKey PlayerIndex() { return {"PlayerIndex", 0}; }
FloatKey PlayerUpgradeLevel() { return {"PlayerUpgradeLevel", 1.0f}; }
IntKey SoundOff() { return {"SoundOff", 0}; }
IntKey BgMusicOff() { return {"BgMusicOff", 0}; }
IntKey TrainingSeen() { return {"TrainingSeen", 0}; }
// Decimal without leading zeros; the number after the text, except for the skin choice where it comes first.
IntKey LevelUnlocked(int level) { return {"LevelUnlocked" + std::to_string(level), 0}; }
IntKey SkinUnlocked(int character) { return {"SkinUnlocked" + std::to_string(character), 0}; }
IntKey SkinIndex(int character) { return {std::to_string(character) + "SkinIndex", 0}; }
IntKey PlayerLevel(int character) { return {"PlayerLevel" + std::to_string(character), 1}; }
IntKey PlayerPower(int character, int firstPower) {
  return {"PlayerPower" + std::to_string(character), firstPower};
}

float ReadUpgradeLevel() {
  const FloatKey key = PlayerUpgradeLevel();
  const float value = key.Read();
  if (!std::isfinite(value)) {
    engine::LogWarning("stored \"", key.name, "\" is not a finite number; using ", key.defaultValue);
    return key.defaultValue;
  }
  return value;
}

int SaturatingAdd(long long a, long long b) {
  constexpr long long kLimit = 1LL << 40;  // far beyond 32 bits, far from overflowing 64
  const long long sum = std::clamp(a, -kLimit, kLimit) + std::clamp(b, -kLimit, kLimit);
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

int AddCoins(long long delta) {
  // One step in the store, so coins earned by two copies of the game on one store add up.
  const IntKey coins = Coins();
  return engine::PlayerPrefs().UpdateInt(coins.name, coins.defaultValue, [delta](int balance) {
    return std::max(0, SaturatingAdd(balance, delta));
  });
}

}  // namespace saved_keys
}  // namespace game
