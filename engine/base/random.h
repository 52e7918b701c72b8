#pragma once
// The engine's one random source. Seeded from entropy by default; a seed (tests, --seed) makes runs
// repeatable.

#include <cstdint>

namespace engine {

class Random {
 public:
  Random();  ///< seeded from entropy
  explicit Random(std::uint64_t seed) { Seed(seed); }

  void Seed(std::uint64_t seed);
  [[nodiscard]] std::uint64_t SeedValue() const { return seed_; }

  /// Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  [[nodiscard]] int Range(int minInclusive, int maxExclusive);
  /// Uniform in [min, max] (both ends may come up); returns min when max <= min.
  [[nodiscard]] float Range(float min, float max);
  /// Uniform in [0, 1).
  [[nodiscard]] float Value();
  [[nodiscard]] std::uint64_t Next();

  /// The source all engine and game code draws from.
  [[nodiscard]] static Random& Global();

 private:
  std::uint64_t state_[4] = {};
  std::uint64_t seed_ = 0;
};

}  // namespace engine
