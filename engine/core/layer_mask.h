#pragma once

#include <cstdint>

namespace engine {

/// A set of the 32 layers, bit n for layer n.
struct LayerMask {
  std::uint32_t bits = 0;
  [[nodiscard]] bool Contains(int layer) const {
    return layer >= 0 && layer < 32 && (bits & (1u << static_cast<unsigned>(layer))) != 0;
  }
  [[nodiscard]] static LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
  [[nodiscard]] static LayerMask All() { return {0xffffffffu}; }
  friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

}  // namespace engine
