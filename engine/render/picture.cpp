/*
 * Holds RGBA8 pixels in one tightly packed buffer and moves them to and from PNG files through
 * stb. The buffer's length stays width * height * 4 as long as nobody resizes it through Pixels(),
 * and the row and pixel offsets here rely on that.
 */
#include "engine/render/picture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace engine {

// The buffer is sized from the clamped members, which are declared before it and so are set first.
Picture::Picture(int width, int height)
    : width_(std::clamp(width, 0, kMaxSide)),
      height_(std::clamp(height, 0, kMaxSide)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

Color32 Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Picture::FlipRows() {
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from both ends inward; with 5 rows, 0 and 4 then 1 and 3 trade places and row 2
  // stays.
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = &pixels_[static_cast<std::size_t>(y) * row];
    std::uint8_t* b = &pixels_[static_cast<std::size_t>(height_ - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

Status Picture::SavePng(const std::string& path) const {
  if (Empty()) return Error{"cannot write an empty picture to " + path};
  if (stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) == 0) {
    return Error{"cannot write the picture to " + path};
  }
  return {};
}

Result<Picture> Picture::LoadPng(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (data == nullptr)
    return Error{path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable")};
  // Rejected here because the constructor would clamp a larger size, and the copy below would then
  // misplace rows.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    stbi_image_free(data);
    return Error{path + ": picture size out of range"};
  }
  Picture p(w, h);
  std::memcpy(p.pixels_.data(), data, p.pixels_.size());
  stbi_image_free(data);
  return p;
}

}  // namespace engine
