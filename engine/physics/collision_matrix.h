#pragma once
// Which of the 32 layers collide with which. Symmetric; by default every layer collides with every layer.
//
// Content may narrow it in content/physics.json:
//   {"ignore": [[8, 9], [8, 8]]}
// lists pairs of layers (0-31) that never collide (a pair with itself: objects of that layer ignore each
// other). Queries ignore the matrix: they filter by their own layer mask.

#include <array>
#include <cstdint>
#include <string>

#include "engine/base/result.h"

namespace engine {

class CollisionMatrix {
 public:
  [[nodiscard]] bool Collide(int a, int b) const;
  /// Out-of-range layers are refused with an error in the log.
  void SetCollide(int a, int b, bool collide);
  /// Bit n set when `layer` collides with layer n; 0 for an out-of-range layer.
  [[nodiscard]] std::uint32_t MaskOf(int layer) const;
  void Reset();

  /// Reads the "ignore" list from a JSON text; a malformed file leaves the matrix unchanged.
  [[nodiscard]] Status LoadText(const std::string& json, const std::string& source);

 private:
  std::array<std::uint32_t, 32> masks_ = AllLayers();
  static std::array<std::uint32_t, 32> AllLayers();
};

}  // namespace engine
