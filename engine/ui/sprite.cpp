/*
 * Builds sprites from ready pixels or from a painter that runs on first use; input that fails a
 * constructor's checks leaves the size at 0 while the name and border are kept.
 */
#include "engine/ui/sprite.h"

#include "engine/base/log.h"

namespace engine {

Sprite::Sprite(std::string name, int width, int height, std::vector<std::uint8_t> pixels, Vec4 border)
    : name_(std::move(name)), border_(border) {
  if (width > 0 && height > 0 &&
      pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    width_ = width;
    height_ = height;
    pixels_ = MadeOnce<std::vector<std::uint8_t>>(std::move(pixels));
  }
}

Sprite::Sprite(std::string name, int width, int height, Painter painter, Vec4 border)
    : name_(std::move(name)), border_(border) {
  if (width > 0 && height > 0 && painter) {
    width_ = width;
    height_ = height;
    const std::size_t want = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // Captures copies and not the sprite itself, so the painter does not depend on the sprite's
    // address.
    pixels_ = MadeOnce<std::vector<std::uint8_t>>([painter = std::move(painter), name = name_, want] {
      std::vector<std::uint8_t> painted = painter();
      if (painted.size() != want) {
        LogError("sprite \"", name, "\": its painter made ", painted.size(), " bytes, not ", want,
                 ": drawn transparent");
        // Keeps the buffer at the promised size, which PixelAt() relies on when indexing.
        painted.assign(want, 0);
      }
      return painted;
    });
  }
}

Color32 Sprite::PixelAt(int x, int y) const {
  // Also covers an empty sprite, and returns before Pixels() could start the painter.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::vector<std::uint8_t>& pixels = Pixels();
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

}  // namespace engine
