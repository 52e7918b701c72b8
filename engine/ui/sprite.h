#pragma once
// A picture the UI draws: an RGBA8 image in memory, rasterised at load from a vector recipe (SpriteRecipe),
// so the repository holds no binary images. Content names sprites through AssetRef<Sprite> fields ("Coin").

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"

namespace engine {

class Sprite {
 public:
  Sprite() = default;
  /// `pixels` holds width x height RGBA8 texels, rows from the top (as image files store them); a size that
  /// does not match leaves the sprite empty.
  Sprite(std::string name, int width, int height, std::vector<std::uint8_t> pixels, Vec4 border = Vec4(0));

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  /// Pixels kept unstretched at the left, bottom, right and top edges when the sprite is drawn larger
  /// (panels).
  [[nodiscard]] Vec4 Border() const { return border_; }
  /// The texel at column x, row y from the top; transparent black outside the image.
  [[nodiscard]] Color32 PixelAt(int x, int y) const;

 private:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  Vec4 border_{0};
};

}  // namespace engine
