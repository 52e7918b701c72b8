#pragma once
// A picture the UI draws: an RGBA8 image in memory, rasterised from a vector recipe (SpriteRecipe), so the
// repository holds no binary images. Content names sprites through AssetRef<Sprite> fields ("Coin").
//
// A sprite may be made with a painter instead of pixels: its size and border are known at once, and the
// pixels are painted the first time anything asks for them (once, on whichever thread asks first; another
// thread asking meanwhile waits). Start-up reads every recipe but paints only what it draws; the level
// pictures are painted after the first frame.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/made_once.h"
#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

class Sprite {
 public:
  /// Makes width x height RGBA8 texels, rows from the top.
  using Painter = std::function<std::vector<std::uint8_t>()>;

  Sprite() = default;
  /// `pixels` holds width x height RGBA8 texels, rows from the top (as image files store them); a size that
  /// does not match leaves the sprite empty.
  Sprite(std::string name, int width, int height, std::vector<std::uint8_t> pixels, Vec4 border = Vec4(0));
  /// Pixels painted on first use. A painter whose pixels do not match the size leaves the sprite transparent.
  Sprite(std::string name, int width, int height, Painter painter, Vec4 border = Vec4(0));

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  /// Width x height x 4 bytes (empty for an empty sprite); paints them first if they are not painted yet.
  [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const { return pixels_.Get(); }
  /// False while a painter has not run yet.
  [[nodiscard]] bool Painted() const { return pixels_.Made(); }
  /// Pixels kept unstretched at the left, bottom, right and top edges when the sprite is drawn larger
  /// (panels).
  [[nodiscard]] Vec4 Border() const { return border_; }
  /// The texel at column x, row y from the top; transparent black outside the image.
  [[nodiscard]] Color32 PixelAt(int x, int y) const;

 private:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  MadeOnce<std::vector<std::uint8_t>> pixels_;
  Vec4 border_{0};
};

}  // namespace engine
