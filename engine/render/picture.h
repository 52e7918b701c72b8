#pragma once
// An RGBA8 picture in memory, rows from the top: a rendered frame read back, or a PNG read for a test.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/result.h"
#include "engine/core/color.h"

namespace engine {

class Picture {
 public:
  Picture() = default;
  /// A picture of `width` x `height` pixels (clamped to [0, kMaxSide]) filled with transparent black.
  Picture(int width, int height);

  static constexpr int kMaxSide = 16384;

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] bool Empty() const { return width_ == 0 || height_ == 0; }
  [[nodiscard]] std::vector<std::uint8_t>& Pixels() { return pixels_; }
  [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  /// Column x, row y from the top; transparent black outside the picture.
  [[nodiscard]] Color32 At(int x, int y) const;
  /// Reverses the row order (GL reads rows from the bottom).
  void FlipRows();

  [[nodiscard]] Status SavePng(const std::string& path) const;
  [[nodiscard]] static Result<Picture> LoadPng(const std::string& path);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
