/*
 * Owns an offscreen framebuffer with colour and depth renderbuffers, and copies its pixels into a
 * picture or onto the window. EnsureSize must succeed first: until then fbo_ is 0, so Bind would
 * select the window with an empty viewport, Read gives an empty picture and BlitToWindow does
 * nothing.
 */
#include "engine/render/frame_buffer.h"

#include <algorithm>

#include "engine/base/log.h"

namespace engine {

FrameBuffer::~FrameBuffer() { Release(); }

void FrameBuffer::Release() {
  if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
  if (color_ != 0) glDeleteRenderbuffers(1, &color_);
  if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
  // Zero marks a buffer as absent, so a repeated Release deletes nothing and EnsureSize knows to
  // build anew.
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool FrameBuffer::EnsureSize(int width, int height) {
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  // The clamped size is compared, so repeated requests for 10000 x 0 keep one 8192 x 1 buffer.
  if (fbo_ != 0 && width == width_ && height == height_) return true;
  Release();
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    LogError("offscreen framebuffer of ", width, "x", height, " is incomplete (GL status ", status, ")");
    Release();
    return false;
  }
  // Recorded only once the framebuffer is complete; after a failure everything is 0 and the next
  // call tries again.
  width_ = width;
  height_ = height;
  return true;
}

void FrameBuffer::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

Picture FrameBuffer::Read() const {
  if (fbo_ == 0) return {};
  return ReadFrom(fbo_, width_, height_);
}

Picture FrameBuffer::ReadFrom(GLuint fbo, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  Picture p(width, height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  if (fbo == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.Pixels().data());
  // GL returns the bottom row first.
  p.FlipRows();
  return p;
}

void FrameBuffer::BlitToWindow(int width, int height) const {
  if (fbo_ == 0 || width <= 0 || height <= 0) return;
  // Keep the aspect: scale to fit and centre, black bars elsewhere.
  const float scale = std::min(static_cast<float>(width) / width_, static_cast<float>(height) / height_);
  // For example, 1280 x 720 into 1000 x 1000 gives scale 0.78125, so w = 1000, h = 562 and y =
  // 219.
  const int w = static_cast<int>(width_ * scale), h = static_cast<int>(height_ * scale);
  const int x = (width - w) / 2, y = (height - h) / 2;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // A scissor rectangle left on would clip both the clear and the blit.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBlitFramebuffer(0, 0, width_, height_, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                    w == width_ && h == height_ ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
