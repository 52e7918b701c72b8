#pragma once
// A 2-D GL texture: RGBA8 (sprites, the glyph atlas, the white texel) or one red channel.

#include <cstdint>

#include "engine/render/gl_api.h"

namespace engine {

class Texture {
 public:
  enum class Format { Rgba8, Red8 };

  Texture() = default;
  /// Uploads `pixels` (width x height texels, rows in order; nullptr leaves them undefined); linear
  /// filtering, clamped at the edges, with mipmaps when asked.
  Texture(int width, int height, Format format, const std::uint8_t* pixels, bool mipmaps = false);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;

  [[nodiscard]] GLuint Id() const { return id_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] Format GetFormat() const { return format_; }

 private:
  GLuint id_ = 0;
  int width_ = 0;
  int height_ = 0;
  Format format_ = Format::Rgba8;
};

}  // namespace engine
