#pragma once
// Colours as the content gives them: floats in [0, 1] (Color) or four bytes (Color32).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Color32 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const Color32&, const Color32&) = default;
};

[[nodiscard]] inline Color ToColor(Color32 c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

/// A channel clamped to [0, 1] (NaN as 0) and rounded to a byte.
[[nodiscard]] inline std::uint8_t ToByte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f));
}
[[nodiscard]] inline Color32 ToColor32(const Color& c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

}  // namespace engine
