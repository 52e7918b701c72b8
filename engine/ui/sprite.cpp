#include "engine/ui/sprite.h"

namespace engine {

Sprite::Sprite(std::string name, int width, int height, std::vector<std::uint8_t> pixels, Vec4 border)
    : name_(std::move(name)), border_(border) {
  if (width > 0 && height > 0 &&
      pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
  }
}

Color32 Sprite::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

}  // namespace engine
