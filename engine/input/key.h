#pragma once
// Keys the engine knows by name. The platform maps its own key codes onto these; keys it does not map are
// dropped.

#include <cstdint>

namespace engine {

enum class Key : std::uint8_t {
  W,
  A,
  S,
  D,
  Up,
  Down,
  Left,
  Right,
  Space,
  Return,
  Escape,
  Backspace,
  Tab,
  Back,  ///< the system's back gesture or button (phones), where the platform reports one
  Count  ///< number of keys, not a key
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

}  // namespace engine
