#pragma once
// One pointer event: a mouse button or a finger going down, moving, coming up or being cancelled by the
// system.

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

enum class PointerPhase : std::uint8_t { Down, Move, Up, Cancel };

/// The mouse is pointer kMousePointer; fingers carry the platform's finger ids (never kMousePointer).
inline constexpr std::int64_t kMousePointer = -1;

struct PointerEvent {
  std::int64_t pointerId = kMousePointer;
  PointerPhase phase = PointerPhase::Down;
  /// Pixels of the window, origin at the bottom left, y up (the platform flips its own y-down coordinates).
  Vec2 position{0};
};

}  // namespace engine
