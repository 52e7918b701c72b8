#pragma once
// An axis-aligned rectangle of the UI (canvas units or window pixels, as the caller says).

#include "engine/core/math.h"

namespace engine {

struct UiRect {
  Vec2 min{0};
  Vec2 max{0};
  [[nodiscard]] Vec2 Size() const { return max - min; }
  [[nodiscard]] Vec2 Center() const { return (min + max) * 0.5f; }
  /// Edges included; an empty or inverted rect contains nothing.
  [[nodiscard]] bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace engine
