#include "engine/render/texture.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {
namespace {

/// The next mipmap level of `src` (`w` x `h` texels of `channels` bytes): each texel the rounded mean of the
/// 2 x 2 above it, the last row or column taken twice where a side is odd.
std::vector<std::uint8_t> HalfLevel(const std::uint8_t* src, int w, int h, int channels, int& outW,
                                    int& outH) {
  outW = std::max(w / 2, 1);
  outH = std::max(h / 2, 1);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outW) * outH * channels);
  for (int y = 0; y < outH; ++y) {
    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (int x = 0; x < outW; ++x) {
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      for (int c = 0; c < channels; ++c) {
        auto at = [&](int xx, int yy) { return src[(static_cast<std::size_t>(yy) * w + xx) * channels + c]; };
        const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
        out[(static_cast<std::size_t>(y) * outW + x) * channels + c] =
            static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

}  // namespace

Texture::Texture(int width, int height, Format format, const std::uint8_t* pixels, bool mipmaps)
    : width_(width), height_(height), format_(format) {
  if (width <= 0 || height <= 0) return;
  glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool rgba = format == Format::Rgba8;
  const int channels = rgba ? 4 : 1;
  auto upload = [&](int level, int w, int h, const std::uint8_t* texels) {
    glTexImage2D(GL_TEXTURE_2D, level, rgba ? GL_RGBA8 : GL_R8, w, h, 0, rgba ? GL_RGBA : GL_RED,
                 GL_UNSIGNED_BYTE, texels);
  };
  upload(0, width, height, pixels);
  // The mipmaps are made here rather than by glGenerateMipmap, for which a software GL compiles a shader:
  // that was a tenth of the time to the first frame.
  mipmaps = mipmaps && pixels != nullptr;
  int levels = 1;
  if (mipmaps) {
    std::vector<std::uint8_t> level;
    const std::uint8_t* above = pixels;
    for (int w = width, h = height; w > 1 || h > 1; ++levels) {
      int nw = 0, nh = 0;
      std::vector<std::uint8_t> next = HalfLevel(above, w, h, channels, nw, nh);
      upload(levels, nw, nh, next.data());
      level = std::move(next);
      above = level.data();
      w = nw;
      h = nh;
    }
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

Texture::~Texture() {
  if (id_ != 0) glDeleteTextures(1, &id_);
}

Texture::Texture(Texture&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      width_(other.width_),
      height_(other.height_),
      format_(other.format_) {}

Texture& Texture::operator=(Texture&& other) noexcept {
  if (this != &other) {
    if (id_ != 0) glDeleteTextures(1, &id_);
    id_ = std::exchange(other.id_, 0);
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
  }
  return *this;
}

}  // namespace engine
