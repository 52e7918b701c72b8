#include "engine/ui/sprite.h"

#include "engine/base/log.h"

namespace engine {

Sprite::Sprite(std::string name, int width, int height, std::vector<std::uint8_t> pixels, Vec4 border)
    : name_(std::move(name)), border_(border) {
  if (width > 0 && height > 0 &&
      pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    width_ = width;
    height_ = height;
    store_ = std::make_shared<Store>();
    store_->pixels = std::move(pixels);
    std::call_once(store_->once, [] {});
    store_->painted = true;
  }
}

Sprite::Sprite(std::string name, int width, int height, Painter painter, Vec4 border)
    : name_(std::move(name)), border_(border) {
  if (width > 0 && height > 0 && painter) {
    width_ = width;
    height_ = height;
    store_ = std::make_shared<Store>();
    store_->painter = std::move(painter);
  }
}

const std::vector<std::uint8_t>& Sprite::Pixels() const {
  static const std::vector<std::uint8_t> kNone;
  if (store_ == nullptr) return kNone;
  std::call_once(store_->once, [this] {
    Store& s = *store_;
    std::vector<std::uint8_t> painted = s.painter();
    const std::size_t want = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    if (painted.size() != want) {
      LogError("sprite \"", name_, "\": its painter made ", painted.size(), " bytes, not ", want,
               ": drawn transparent");
      painted.assign(want, 0);
    }
    s.pixels = std::move(painted);
    s.painter = nullptr;  // frees what the painter held (the recipe's shapes)
    s.painted.store(true, std::memory_order_release);
  });
  return store_->pixels;
}

bool Sprite::Painted() const { return store_ == nullptr || store_->painted.load(std::memory_order_acquire); }

Color32 Sprite::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::vector<std::uint8_t>& pixels = Pixels();
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

}  // namespace engine
