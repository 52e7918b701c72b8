#pragma once
// The offscreen target every frame is drawn into (an RGBA8 colour texture and a 24-bit depth buffer), then
// read back for a screenshot or blitted to the window, so the picture in CI equals the one on a desktop.

#include "engine/render/gl_api.h"
#include "engine/render/picture.h"

namespace engine {

class FrameBuffer {
 public:
  static constexpr int kMaxSide = 8192;  ///< px; larger requests are clamped

  FrameBuffer() = default;
  ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  /// (Re)creates the buffers when the size changes; sizes are clamped to [1, kMaxSide]. False when GL
  /// refuses.
  bool EnsureSize(int width, int height);
  void Bind() const;
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] bool Valid() const { return fbo_ != 0; }
  /// The colour buffer as a picture, rows from the top.
  [[nodiscard]] Picture Read() const;
  /// The `width` x `height` pixels at the bottom left of framebuffer `fbo` (0: the window's back buffer) as a
  /// picture, rows from the top.
  [[nodiscard]] static Picture ReadFrom(GLuint fbo, int width, int height);
  /// Copies the picture to the default framebuffer of `width` x `height` pixels, scaled to fit with bars.
  void BlitToWindow(int width, int height) const;

 private:
  void Release();
  GLuint fbo_ = 0;
  GLuint color_ = 0;
  GLuint depth_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine
