/*
 * Generates pseudo-random numbers from a 256-bit state. Seed expands one 64-bit number into that
 * state and Next steps it; both Range overloads and Value draw through Next, so the same seed and
 * the same order of calls give the same sequence.
 */
#include "engine/base/random.h"

#include <random>

#include "engine/base/assert.h"

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random() {
  std::random_device device;
  Seed((static_cast<std::uint64_t>(device()) << 32) ^ device());
}

void Random::Seed(std::uint64_t seed) {
  seed_ = seed;
  std::uint64_t x = seed;
  // SplitMix moves x on each call, so the four words differ; xoshiro must not start from all
  // zeros.
  for (auto& s : state_) s = SplitMix(x);
}

std::uint64_t Random::Next() {  // xoshiro256**
  const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened to 64 bits because the difference can exceed int: from INT_MIN to INT_MAX it is
  // 4294967295.
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r = Next();
  while (r >= limit) r = Next();
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

// The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, below 1.
float Random::Value() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  // 24 bits over [0, 1] inclusive, so both ends can come up.
  const float unit = static_cast<float>(Next() >> 40) * (1.0f / 16777215.0f);
  return min + (max - min) * unit;
}

Random& Random::Global() {
  static Random random;
  return random;
}

static_assert(sizeof(std::uint64_t) == 8);

}  // namespace engine
