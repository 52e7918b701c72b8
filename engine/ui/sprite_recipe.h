#pragma once
// Sprites are drawn from vector recipes: content/sprites/<Name>.json, read and checked at load and painted
// when first wanted (see Sprite). Every coordinate is in pixels of the sprite, origin at the bottom left, y
// up; layers are drawn in order, each antialiased from its signed distance.
//
//   {
//     "size": [128, 128],                  // width, height in pixels, 1..1024 each
//     "border": [24, 24, 24, 24],          // optional: left, bottom, right, top pixels kept when stretched
//     "layers": [
//       {"shape": "circle", "center": [64, 64], "radius": 60, "color": "#ffc83d"},
//       {"shape": "ring", "center": [64, 64], "radius": 46, "width": 8, "color": [0.8, 0.55, 0.1, 1]},
//       {"shape": "line", "from": [20, 20], "to": [108, 108], "width": 12, "cut": true}
//     ]
//   }
//
// Every layer has "color" (default white; "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1) and "cut"
// (default false: erase what is below instead of painting). Shapes and their parameters:
//   circle       center, radius
//   ring         center, radius (to the middle of the band), width
//   arc          center, radius, width, from, to (degrees counter-clockwise from +x), round ends, or with
//                "flatEnds": true cut along the radii at from and to (zones that must end exactly there)
//   roundedRect  min, max, radius (corner)
//   polygon      points [[x, y], ...] (3..256), radius (rounding, optional)
//   star         center, outer, inner, points (3..64), rotation (degrees, default 90: a point straight up)
//   line         from, to, width (round ends)
//   arrow        center, size, rotation (degrees; 0 points along +x)
// Icons, drawn inside a square of `size` pixels around `center`, in "color" with details in "detail":
//   coin, gear, speaker, note, hand, danger; speaker and note take "slash": true for their "off" look.
// Content may set a layer's "rotation" only where listed above.

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/result.h"
#include "engine/core/json.h"
#include "engine/ui/sprite.h"

namespace engine {

class Content;
struct JsonDocument;

class SpriteRecipe {
 public:
  static constexpr int kMaxSize = 1024;  ///< pixels per side
  static constexpr int kMaxLayers = 256;
  static constexpr int kMaxPoints = 256;  ///< per polygon

  /// Reads a recipe into a sprite painted on first use; a malformed one comes back as an error naming the
  /// file and line, the layer and the key.
  [[nodiscard]] static Result<std::shared_ptr<const Sprite>> Rasterize(const JsonDocument& recipe,
                                                                       std::string name);
  /// A recipe that comes from no file: its errors name "sprite <name>".
  [[nodiscard]] static Result<std::shared_ptr<const Sprite>> Rasterize(const Json& recipe, std::string name);
  /// content/sprites/<name>.json, read (the loader of the "sprite" asset kind).
  [[nodiscard]] static Result<std::shared_ptr<const Sprite>> Load(Content& content, std::string_view name);
};

}  // namespace engine
